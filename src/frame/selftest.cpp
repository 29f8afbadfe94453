// The power-up self-tests and API_PowerUpTests.
#include "frame/selftest.hpp"

#include <cstring>

#include "cipher/aes.hpp"
#include "cipher/blowfish.hpp"
#include "cipher/des.hpp"
#include "cipher/cmac.hpp"
#include "digest/hmac.hpp"
#include "digest/md5.hpp"
#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"
#include "err/errors.hpp"
#include "frame/seal.hpp"
#include "platform/platform.hpp"
#include "rng/generator.hpp"

namespace quelvor {

namespace {

// Each test keeps its own event code; the codes are not in the order the
// tests run.
constexpr KnownAnswerTest kKnownAnswerTests[] = {
    {"SHA-1", 0xC0001F46, "Failed Known Answer Test for SHA-1", sha1_self_test},
    {"SHA-256", 0xC0001F47, "Failed Known Answer Test for SHA-256", sha256_self_test},
    {"SHA-384", 0xC0001F48, "Failed Known Answer Test for SHA-384", sha384_self_test},
    {"SHA-512", 0xC0001F49, "Failed Known Answer Test for SHA-512", sha512_self_test},
    {"SHA-224", 0xC0001F4A, "Failed Known Answer Test for SHA-224", sha224_self_test},
    {"MD5", 0xC0001F4B, "Failed Known Answer Test for MD5", md5_self_test},
    {"Triple DES", 0xC0001F43, "Failed Known Answer Test for Triple DES", tdea_self_test},
    {"AES", 0xC0001F44, "Failed Known Answer Test for AES", aes_self_test},
    {"Blowfish", 0xC0001F45, "Failed Known Answer Test for Blowfish", blf_self_test},
    {"HMAC-SHA-1", 0xC0001F4C, "Failed Known Answer Test for HMAC-SHA-1", hmac_sha1_self_test},
    {"HMAC-SHA-256", 0xC0001F4D, "Failed Known Answer Test for HMAC-SHA-256", hmac_sha256_self_test},
    {"HMAC-SHA-384", 0xC0001F4E, "Failed Known Answer Test for HMAC-SHA-384", hmac_sha384_self_test},
    {"HMAC-SHA-512", 0xC0001F4F, "Failed Known Answer Test for HMAC-SHA-512", hmac_sha512_self_test},
    {"HMAC-SHA-224", 0xC0001F50, "Failed Known Answer Test for HMAC-SHA-224", hmac_sha224_self_test},
    {"HMAC-MD5", 0xC0001F53, "Failed Known Answer Test for HMAC-MD5", hmac_md5_self_test},
    {"CMAC-AES", 0xC0001F51, "Failed Known Answer Test for CMAC-AES", cmac_aes_self_test},
    {"CMAC-TDEA", 0xC0001F52, "Failed Known Answer Test for CMAC-TDEA", cmac_tdea_self_test},
};

// The callback that integrity_self_test hands to platform::module_code: the bytes it delivers go
// into one running SHA-256, whose context travels through the untyped ctx.
void absorb_code(void* ctx, const void* data, std::size_t n) {
    sha256_update(*static_cast<Sha256Context*>(ctx), data, n);
}

// The known-answer entry of kSelfTestSteps: runs the full list, so by the time it returns 1 the
// driver has already reported the failing test.
int known_answer_step() { return run_known_answer_tests(); }

}  // namespace

std::span<const KnownAnswerTest> known_answer_tests() { return kKnownAnswerTests; }

// An empty span passes, since the loop then has nothing to run. A nonzero result of either sign
// from a test counts as a failure.
int run_known_answer_tests(std::span<const KnownAnswerTest> tests) {
    for (const KnownAnswerTest& t : tests) {
        if (t.run() != 0) {
            report_fatal(t.message, t.event_code);
            return 1;
        }
    }
    return 0;
}

int run_known_answer_tests() { return run_known_answer_tests(known_answer_tests()); }

int integrity_self_test() {
    // One snapshot serves the whole test, so the magic, state, base and digest checked below all
    // come from the same read.
    const SealRecord seal = seal_record();
    // The magic comes first: in a record without it, the state and digest have no agreed meaning.
    if (std::memcmp(seal.magic, kSealMagic, sizeof seal.magic) != 0) return -1;
    if (seal.state == kSealNotApplicable) return 0;
    // Fails kSealAwaiting and also a state value outside the enum, so only a sealed record gets as
    // far as hashing.
    if (seal.state != kSealSealed) return -1;
    Sha256Context ctx;
    sha256_init(ctx);
    std::uint8_t digest[kSha256Size];
    const bool found = platform::module_code(absorb_code, &ctx, seal.image_base);
    sha256_final(digest, ctx);
    // The digest is finished even when module_code returned false, but then `found` decides alone
    // and the comparison is skipped.
    return found && std::memcmp(digest, seal.digest, sizeof digest) == 0 ? 0 : -1;
}

std::uint32_t integrity_reference() {
    const SealRecord seal = seal_record();
    if (seal.state != kSealSealed) return 0;
    // Digest bytes 28 to 31: if they are 12 34 56 78 in hex, the result is 0x12345678. The casts
    // come before the shifts because a byte of 0x80 or more, promoted to int, would be shifted
    // into the sign bit.
    const std::uint8_t* d = seal.digest + sizeof seal.digest - 4;
    return static_cast<std::uint32_t>(d[0]) << 24 | static_cast<std::uint32_t>(d[1]) << 16 |
           static_cast<std::uint32_t>(d[2]) << 8 | d[3];
}

int generator_health_self_test() { return rng_health_check(2) == 0 ? 0 : -1; }

// The entries follow the field order of SelfTestSteps. They are plain function addresses, so the
// table is filled before any dynamic initialisation runs.
const SelfTestSteps kSelfTestSteps = {integrity_self_test, known_answer_step, generator_health_self_test};

bool load_time_self_tests(const SelfTestSteps& steps) {
    if (steps.integrity() != 0) {
        report_fatal("Software self-integrity test failed. Application terminated", kEventIntegrityFailed);
        return false;
    }
    // A failure here leaves two reports: for AES, event 0xC0001F44 from the driver, then
    // kEventPowerUpFailed.
    if (steps.known_answers() != 0) {
        report_fatal("Failed Power-up tests. Application terminated", kEventPowerUpFailed);
        return false;
    }
    if (steps.generator_health() != 0) {
        report_fatal("PRNG health check failed. Cryptographic services are not available", kEventHealthCheckFailed);
        return false;
    }
    return true;
}

std::int32_t power_up_tests(const SelfTestSteps& steps) {
    // Each comparison adds 0 or 1 and nothing short-circuits, so a failed integrity test still
    // lets the other two steps run. The count is not passed on: one failure and three give the
    // same code.
    int failures = 0;
    failures += steps.integrity() != 0;
    failures += steps.known_answers() != 0;
    failures += steps.generator_health() != 0;
    return failures == 0 ? 0 : -SELFTEST_FAILED_CODE;
}

}  // namespace quelvor

// Plain frame: no stir, the last error untouched.
extern "C" QV_API int32_t API_PowerUpTests(uint32_t /*options*/) noexcept { return quelvor::power_up_tests(); }
