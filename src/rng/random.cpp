#include "rng/random.hpp"

#include <bit>
#include <cstring>

#include "cipher/des_keys.hpp"
#include "encode/hex.hpp"
#include "err/errors.hpp"
#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"
#include "rng/generator.hpp"

namespace quelvor {

namespace {

// A generator that fails inside a request cannot be trusted for anything the
// caller does next: report it and end the process.
void generated_or_stop(std::int32_t rc) {
    if (rc != 0) fatal_exit("RNG failed continuous testing", kEventContinuousTest);
}

std::int32_t request_check(const std::uint8_t* out, std::int32_t n) {
    if (!out || n < 0) return BAD_PARAM_ERROR;
    if (static_cast<std::size_t>(n) > kRngMaxRequest) return PRNG_ERR_TOOBIG;
    return 0;
}

template <class Draw>
std::int32_t hex_of_random(char* out, std::int32_t max_chars, std::int32_t k, Draw draw) {
    if (!out || max_chars <= 0) return NULL_ERROR;
    if (k < 1) return BAD_PARAM_ERROR;
    // The request limit first, so that a huge count is refused before the
    // buffer for it is allocated.
    if (static_cast<std::size_t>(k) > kRngMaxRequest) return PRNG_ERR_TOOBIG;
    SecureBuffer bytes(static_cast<std::size_t>(k));
    const std::int32_t rc = draw(bytes.data(), k);
    if (rc == 0) hex_encode(out, max_chars, bytes.data(), bytes.size(), HexCase::upper);
    return rc;
}

}  // namespace

std::int32_t rng_bytes(std::uint8_t* out, std::int32_t n, const void* seed, std::size_t seed_n) {
    entropy_stir(0);
    if (const std::int32_t rc = request_check(out, n); rc != 0) return rc;
    generated_or_stop(rng_generate(rng_thread_state(), out, static_cast<std::size_t>(n), seed, seed ? seed_n : 0));
    return 0;
}

std::int32_t rng_bytes_prompt(std::uint8_t* out, std::int32_t n, const char* prompt, std::uint32_t options) {
    entropy_stir(1);
    if (const std::int32_t rc = request_check(out, n); rc != 0) return rc;
    platform::sleep_ms(500);
    generated_or_stop(rng_prompt_procedure(out, static_cast<std::size_t>(n), prompt, options));
    return 0;
}

std::int32_t rng_hex(char* out, std::int32_t max_chars, std::int32_t k, const void* seed, std::size_t seed_n) {
    return hex_of_random(out, max_chars, k,
                         [&](std::uint8_t* b, std::int32_t n) { return rng_bytes(b, n, seed, seed_n); });
}

std::int32_t rng_hex_prompt(char* out, std::int32_t max_chars, std::int32_t k, const char* prompt,
                            std::uint32_t options) {
    return hex_of_random(out, max_chars, k,
                         [&](std::uint8_t* b, std::int32_t n) { return rng_bytes_prompt(b, n, prompt, options); });
}

std::int32_t rng_number(std::int32_t lower, std::int32_t upper) {
    entropy_stir(0);
    if (upper <= lower) return lower;
    const std::uint32_t range = static_cast<std::uint32_t>(upper) - static_cast<std::uint32_t>(lower) + 1u;
    GeneratorState& g = rng_thread_state();
    auto draw = [&] {
        std::uint8_t b[4] = {};  // stays 0 if the generator writes nothing
        (void)rng_generate(g, b, sizeof b, nullptr, 0);
        const std::uint32_t v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                std::uint32_t{b[3]} << 24;
        wipe_bytes(b, sizeof b);
        return v;
    };
    // The whole 32-bit range (range wrapped to 0): every draw is uniform.
    if (range == 0) return static_cast<std::int32_t>(static_cast<std::uint32_t>(lower) + draw());
    // The mask covers range - 1: b bits for 2^b, the bit length otherwise.
    const int bits = (range & (range - 1)) == 0 ? std::countr_zero(range) : 32 - std::countl_zero(range);
    const std::uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1u;
    std::uint32_t v = 0;
    for (int i = 0; i < 25; ++i) {
        v = draw() & mask;
        if (v < range) break;
    }
    if (v >= range) v %= range;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(lower) + v);
}

std::int32_t des_key_fixup(std::uint8_t* key, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        for (int tries = 0; tries < 10 && des_key_is_weak(key + i); ++tries) (void)rng_bytes(key + i, 8, nullptr, 0);
    }
    des_key_set_odd_parity(key, n);
    return 0;
}

std::int32_t des_key_fixup_hex(char* text) {
    if (!text || text[0] == '\0') return NULL_ERROR;
    const std::size_t len = std::strlen(text);
    SecureBuffer bytes((len + 1) / 2);
    const std::size_t m = hex_decode_lenient(bytes.data(), bytes.size(), text);
    des_key_fixup(bytes.data(), m);
    // 2m digits never exceed the hex digits the text held, so they fit.
    hex_encode(text, static_cast<std::int32_t>(2 * m), bytes.data(), m, HexCase::upper);
    return 0;
}

}  // namespace quelvor
