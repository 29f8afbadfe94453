// The RNG_ and RAN_ exports. The RAN_ family is the older interface over the
// same bodies; none of these functions touches the thread's last error.
#include <cstdint>
#include <cstring>

#include "err/memory.hpp"
#include "quelvor.h"
#include "rng/entropy.hpp"
#include "rng/fips_test.hpp"
#include "rng/generator.hpp"
#include "rng/random.hpp"

using namespace quelvor;

namespace {

// Tested with a bitwise and, so other option bits may be set beside it: options of 2, 3 or 6
// select the DES fixup, while 1 or 4 do not.
constexpr std::uint32_t kOptDesKey = 2;

// A null seed counts as length 0, so callers may omit it. The length stops at the first NUL, so
// seed material that contains zero bytes needs RNG_KeyBytes or RNG_KeyHex, which take an explicit
// length.
std::size_t text_length(const char* s) { return s ? std::strlen(s) : 0; }

// 2k as a max_chars, kept within 32 bits for counts that the request limit
// refuses anyway.
std::int32_t twice(std::int32_t k) {
    // The product is formed in 64 bits because doubling a large int32 would be signed overflow. A
    // count of 1073741824 gives 2147483648, which is clamped to 2147483647; a count of 8 gives 16.
    // A negative count stays negative, so it still reaches rng_hex as an invalid size and not as a
    // wrapped positive one.
    const std::int64_t m = 2 * static_cast<std::int64_t>(k);
    return m > INT32_MAX ? INT32_MAX : m < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(m);
}

// Any nonzero prompt value selects the prompting generator, which is given no prompt text and no
// options; zero draws without a seed. The callers can treat both paths alike, since either way
// they get one result code.
std::int32_t ran_bytes(unsigned char* out, std::int32_t n, std::int32_t prompt) {
    return prompt ? rng_bytes_prompt(out, n, nullptr, 0) : rng_bytes(out, n, nullptr, 0);
}

std::int32_t ran_hex(char* out, std::int32_t max_chars, std::int32_t k, std::int32_t prompt) {
    return prompt ? rng_hex_prompt(out, max_chars, k, nullptr, 0) : rng_hex(out, max_chars, k, nullptr, 0);
}

// Null and empty names count as the same thing here. RNG_Initialize needs a separate null test
// because it lets an empty name through in one case.
bool missing(const char* name) { return !name || name[0] == '\0'; }

std::int32_t initialize_and_update(const char* name) {
    GeneratorState& g = rng_thread_state();
    // A counter of 0 marks a generator state that still has to be instantiated. That must succeed
    // before seed_file_update runs, so a failure returns its code with the seed file not yet
    // touched. A nonzero counter skips the step, so repeated calls do not instantiate again.
    if (g.reseed_counter == 0) {
        if (const std::int32_t rc = rng_instantiate(g); rc != 0) return rc;
    }
    return seed_file_update(name);
}

}  // namespace

extern "C" {

QV_API std::int32_t RNG_KeyBytes(unsigned char* output, std::int32_t n, const void* seed,
                                 std::int32_t seed_length) noexcept {
    // Stirring comes before the argument check, so even a call that is then refused has stirred
    // the entropy.
    entropy_stir(1);
    // This must precede the cast: a seed_length of -1 would otherwise become the largest
    // std::size_t and be taken as a huge seed.
    if (seed_length < 0) return BAD_PARAM_ERROR;
    return rng_bytes(output, n, seed, static_cast<std::size_t>(seed_length));
}

QV_API std::int32_t RNG_KeyHex(char* output, std::int32_t max_chars, std::int32_t count, const void* seed,
                               std::int32_t seed_length) noexcept {
    entropy_stir(1);
    if (seed_length < 0) return BAD_PARAM_ERROR;
    return rng_hex(output, max_chars, count, seed, static_cast<std::size_t>(seed_length));
}

QV_API std::int32_t RNG_KeyGenerate(unsigned char* output, std::int32_t n, const char* seed, void* /*reserved*/,
                                    std::int32_t options) noexcept {
    const std::int32_t rc = rng_bytes(output, n, seed, text_length(seed));
    // The fixup changes the key in place and runs only when generation succeeded, so an error code
    // comes back with no further writes to output.
    if (rc == 0 && (options & kOptDesKey)) des_key_fixup(output, static_cast<std::size_t>(n));
    return rc;
}

QV_API std::int32_t RNG_KeyGenHex(char* output, std::int32_t count, const char* seed, void* /*reserved*/,
                                  std::int32_t options) noexcept {
    // The caller states no buffer size, so the capacity passed on is derived from count: 24 bytes
    // give 48 characters. Nothing here can detect a smaller buffer; the caller must provide the
    // room.
    const std::int32_t rc = rng_hex(output, twice(count), count, seed, text_length(seed));
    if (rc == 0 && (options & kOptDesKey)) des_key_fixup_hex(output);
    return rc;
}

QV_API std::int32_t RNG_BytesWithPrompt(unsigned char* output, std::int32_t n, const char* prompt,
                                        std::int32_t options) noexcept {
    // The cast keeps the bit pattern of options, so a negative value such as -1 arrives as
    // 0xFFFFFFFF.
    return rng_bytes_prompt(output, n, prompt, static_cast<std::uint32_t>(options));
}

QV_API std::int32_t RNG_HexWithPrompt(char* output, std::int32_t max_chars, std::int32_t count, const char* prompt,
                                      std::int32_t options) noexcept {
    return rng_hex_prompt(output, max_chars, count, prompt, static_cast<std::uint32_t>(options));
}

QV_API std::int32_t RNG_Nonce(unsigned char* output, std::int32_t n, void* /*reserved*/) noexcept {
    return rng_bytes(output, n, nullptr, 0);
}

QV_API std::int32_t RNG_NonceData(unsigned char* output, std::int32_t n) noexcept {
    return rng_bytes(output, n, nullptr, 0);
}

QV_API std::int32_t RNG_NonceHex(char* output, std::int32_t count, void* /*reserved*/) noexcept {
    return rng_hex(output, twice(count), count, nullptr, 0);
}

// Unlike RNG_NonceHex, the caller gives the capacity here, and rng_hex receives it unchanged
// beside the byte count.
QV_API std::int32_t RNG_NonceDataHex(char* output, std::int32_t max_chars, std::int32_t count) noexcept {
    return rng_hex(output, max_chars, count, nullptr, 0);
}

QV_API std::int32_t RNG_Number(std::int32_t lower, std::int32_t upper) noexcept { return rng_number(lower, upper); }

QV_API std::int32_t RNG_Long(std::int32_t lower, std::int32_t upper, void* /*reserved*/) noexcept {
    return rng_number(lower, upper);
}

QV_API std::int32_t RNG_Initialize(const char* seed_file, std::int32_t options) noexcept {
    entropy_stir(0);
    // A null or empty name is refused here only when options is 0. With nonzero options, null is
    // caught by the next test, while an empty string goes on to seed_file_update. Errors raised in
    // this function are negated codes, unlike the plain BAD_PARAM_ERROR of RNG_KeyBytes.
    if (missing(seed_file) && options == 0) return -MISSING_POINTER_CODE;
    if (!seed_file) return -PRNG_ERR_BADPARAM;
    return initialize_and_update(seed_file);
}

QV_API std::int32_t RNG_UpdateSeedFile(const char* seed_file, std::int32_t /*options*/) noexcept {
    entropy_stir(0);
    if (missing(seed_file)) return -MISSING_POINTER_CODE;
    // Because the helper instantiates the generator when needed, this works without an earlier
    // RNG_Initialize in the thread.
    return initialize_and_update(seed_file);
}

QV_API std::int32_t RNG_MakeSeedFile(const char* seed_file, const char* prompt, std::int32_t options) noexcept {
    entropy_stir(1);
    if (missing(seed_file)) return -MISSING_POINTER_CODE;
    std::uint8_t typed[20];
    // Declared straight after the buffer so that the typed bytes are wiped on both later returns,
    // after seed_file_create has used them.
    WipeOnExit wipe_typed(typed);
    // Any nonzero prompt result becomes the same negated code, and the return comes before
    // seed_file_create, so a failed prompt creates no file.
    if (rng_prompt_procedure(typed, sizeof typed, prompt, static_cast<std::uint32_t>(options)) != 0)
        return -PRNG_ERR_CATASTROPHIC;
    return seed_file_create(seed_file, typed, sizeof typed);
}

QV_API std::int32_t RAN_KeyGenerate(unsigned char* output, std::int32_t n, std::int32_t prompt) noexcept {
    return ran_bytes(output, n, prompt);
}

QV_API std::int32_t RAN_KeyGenHex(char* output, std::int32_t count, std::int32_t prompt) noexcept {
    return ran_hex(output, twice(count), count, prompt);
}

QV_API std::int32_t RAN_DESKeyGenerate(unsigned char* output, std::int32_t prompt) noexcept {
    // The 8 bytes are one DES key, drawn first and then adjusted in place by the fixup.
    const std::int32_t rc = ran_bytes(output, 8, prompt);
    if (rc == 0) des_key_fixup(output, 8);
    return rc;
}

QV_API std::int32_t RAN_TDEAKeyGenerate(unsigned char* output, std::int32_t prompt) noexcept {
    // 24 bytes make three 8-byte DES keys, and the fixup covers all three in one call.
    const std::int32_t rc = ran_bytes(output, 24, prompt);
    if (rc == 0) des_key_fixup(output, 24);
    return rc;
}

QV_API std::int32_t RAN_DESKeyGenHex(char* output, std::int32_t prompt) noexcept {
    // The capacity of 16 characters matches 8 bytes at two hex digits each; the two numbers must
    // change together.
    const std::int32_t rc = ran_hex(output, 16, 8, prompt);
    if (rc == 0) des_key_fixup_hex(output);
    return rc;
}

QV_API std::int32_t RAN_TDEAKeyGenHex(char* output, std::int32_t prompt) noexcept {
    // 48 characters for 24 bytes, the same two-to-one ratio as the single-key form.
    const std::int32_t rc = ran_hex(output, 48, 24, prompt);
    if (rc == 0) des_key_fixup_hex(output);
    return rc;
}

QV_API std::int32_t RAN_Nonce(unsigned char* output, std::int32_t n) noexcept { return rng_bytes(output, n, nullptr, 0); }

QV_API std::int32_t RAN_NonceHex(char* output, std::int32_t count) noexcept {
    return rng_hex(output, twice(count), count, nullptr, 0);
}

QV_API std::int32_t RAN_Long(std::int32_t lower, std::int32_t upper) noexcept { return rng_number(lower, upper); }

QV_API std::int32_t RAN_Seed(void* /*reserved*/, std::int32_t /*unused*/, std::int32_t prompt) noexcept {
    std::uint8_t bytes[24];
    // The 24 bytes are drawn and thrown away; the caller gets only the result code. The wipe
    // stands before the return, so it runs whether or not the draw succeeded.
    const std::int32_t rc = ran_bytes(bytes, sizeof bytes, prompt);
    wipe_bytes(bytes, sizeof bytes);
    return rc;
}

// The statistical test report of both families.
QV_API std::int32_t RNG_Test(const char* report_file) noexcept { return quelvor::rng_test(report_file); }
QV_API std::int32_t RAN_Test(const char* report_file) noexcept { return quelvor::rng_test(report_file); }

}  // extern "C"
