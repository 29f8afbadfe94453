// The RNG_ and RAN_ exports: argument rules, hex output, numbers in a range,
// DES keys, and the fatal stop when the generator fails.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "local/thread_block.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"
#include "rng/generator.hpp"
#include "rng/random.hpp"
#include "cipher/des_keys.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using quelvor::GeneratorState;

// Stops the pools from draining (the stored time of the last drain lies
// ahead), so that the thread's next requests can be computed in advance from
// a copy of its generator.
class FrozenPools {
public:
    // Makes one request first so that the thread has an instantiated generator for next_draws to
    // copy, then saves the time of the last drain and replaces it under the platform lock.
    FrozenPools() {
        unsigned char b;
        EXPECT_EQ(RNG_NonceData(&b, 1), 0);  // instantiated
        quelvor::platform::LockGuard lock;
        auto& acc = quelvor::entropy_accumulator();
        saved_ = acc.last_reseed_time[0];
        acc.last_reseed_time[0] = 0xFFFFFFFF;
    }
    // Puts the saved time back, so the pools can drain again in the tests that follow.
    ~FrozenPools() {
        quelvor::platform::LockGuard lock;
        quelvor::entropy_accumulator().last_reseed_time[0] = saved_;
    }
    // The next n 4-byte draws of rng_generate, little-endian.
    static std::vector<std::uint32_t> next_draws(int n) {
        // Works on a copy, so the thread's own generator does not advance and its next request
        // still yields the predicted values.
        GeneratorState copy = quelvor::rng_thread_state();
        std::vector<std::uint32_t> v;
        for (int i = 0; i < n; ++i) {
            std::uint8_t b[4], refresh[8];
            quelvor::drbg_generate(copy, b, 4, nullptr, 0);
            // Every draw is followed by an 8-byte output that is thrown away here but moves the
            // state on. Without this step only the first predicted draw would be right.
            quelvor::drbg_generate(copy, refresh, 8, nullptr, 0);
            v.push_back(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                        std::uint32_t{b[3]} << 24);
        }
        return v;
    }

private:
    std::uint32_t saved_;
};

// The calls run in order while the table is built; the loop afterwards only compares their
// results. A count of 0 is a success, while a negative count, a negative seed length or a null
// buffer is BAD_PARAM_ERROR. Counts above the limit, such as 65537, give PRNG_ERR_TOOBIG instead.
TEST(RngExports, ByteArguments) {
    unsigned char buf[16] = {};
    struct Case {
        const char* what;
        std::int32_t got, want;
    } const cases[] = {
        {"KeyBytes n 0", RNG_KeyBytes(buf, 0, nullptr, 0), 0},
        {"KeyBytes 65537", RNG_KeyBytes(buf, 65537, nullptr, 0), PRNG_ERR_TOOBIG},
        {"KeyBytes null", RNG_KeyBytes(nullptr, 4, nullptr, 0), BAD_PARAM_ERROR},
        {"KeyBytes negative n", RNG_KeyBytes(buf, -1, nullptr, 0), BAD_PARAM_ERROR},
        {"KeyBytes negative seed length", RNG_KeyBytes(buf, 4, "seed", -1), BAD_PARAM_ERROR},
        {"KeyHex negative seed length", RNG_KeyHex(reinterpret_cast<char*>(buf), 8, 4, "seed", -1), BAD_PARAM_ERROR},
        {"KeyBytes long seed", RNG_KeyBytes(buf, 16, std::string(1000, 's').c_str(), 1000), 0},
        {"Nonce", RNG_Nonce(buf, 16, nullptr), 0},
        {"NonceData null", RNG_NonceData(nullptr, 1), BAD_PARAM_ERROR},
        {"RAN_Nonce too big", RAN_Nonce(buf, 70000), PRNG_ERR_TOOBIG},
        {"RAN_Seed", RAN_Seed(nullptr, 5, 0), 0},
        {"KeyGenerate null seed", RNG_KeyGenerate(buf, 16, nullptr, nullptr, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // A call that was refused writes nothing.
    unsigned char untouched[8] = {};
    EXPECT_EQ(RNG_KeyBytes(untouched, 0, nullptr, 0), 0);
    EXPECT_EQ(std::vector<unsigned char>(untouched, untouched + 8), std::vector<unsigned char>(8, 0));
}

TEST(RngExports, HexOutputs) {
    char out[80];
    // Takes the return code of a call that has just filled out, and reads out up to its NUL, so
    // each call must be checked before the next one overwrites the buffer.
    auto hex = [&](std::int32_t rc, std::size_t digits) {
        EXPECT_EQ(rc, 0);
        const std::string s(out);
        EXPECT_EQ(s.size(), digits) << s;
        EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF"), std::string::npos) << s;
    };
    // The filler makes a write beyond the terminating NUL visible.
    std::memset(out, 'z', sizeof out);
    // Four bytes would need 8 digits, but 5 characters hold only two whole bytes: 4 digits, the
    // NUL at out[4], and out[5] untouched.
    hex(RNG_NonceDataHex(out, 5, 4), 4);  // whole bytes within max_chars
    EXPECT_EQ(out[5], 'z') << "nothing past the NUL";
    hex(RNG_NonceHex(out, 8, nullptr), 16);
    hex(RNG_KeyHex(out, 64, 32, nullptr, 0), 64);
    // Here the byte count is the limit, not the room: 8 bytes give 16 digits although 79
    // characters are allowed.
    hex(RNG_KeyHex(out, 79, 8, "abc", 3), 16);
    hex(RAN_KeyGenHex(out, 12, 0), 24);
    hex(RAN_NonceHex(out, 3), 6);
    hex(RNG_KeyGenHex(out, 8, "seed", nullptr, 0), 16);

    EXPECT_EQ(RNG_NonceDataHex(nullptr, 8, 4), NULL_ERROR);
    EXPECT_EQ(RNG_NonceDataHex(out, 0, 4), NULL_ERROR);
    EXPECT_EQ(RNG_NonceDataHex(out, 8, 0), BAD_PARAM_ERROR);
    EXPECT_EQ(RNG_NonceHex(out, 0, nullptr), NULL_ERROR) << "max_chars 2k = 0";
    // A count far beyond one request is refused before anything is allocated
    // for it (allocating first would end the process for counts above 1 GiB).
    EXPECT_EQ(RNG_NonceDataHex(out, 8, 0x7FFFFFFF), PRNG_ERR_TOOBIG);
    EXPECT_EQ(RNG_KeyGenHex(out, 0x7FFFFFFF, nullptr, nullptr, 0), PRNG_ERR_TOOBIG);
}

// Predicts RNG_Number from the copied generator: a draw is masked to the smallest all-ones value
// that covers the range, and is rejected if it still lies outside. For -5..5 the range is 11 and
// the mask 15, so low bits of 13 are rejected and low bits of 3 give -5 + 3 = -2.
TEST(RngNumber, MasksAndRejectsAsPredicted) {
    FrozenPools frozen;
    struct Case {
        std::int32_t lower, upper;
        std::uint32_t mask;
    } const cases[] = {
        {0, 255, 0xFF}, {0, 256, 0x1FF}, {10, 11, 1}, {-5, 5, 15}, {-2000000000, 2000000000, 0xFFFFFFFF},
        {0, 0x7FFFFFFF, 0x7FFFFFFF}, {1, 1000000, 0xFFFFF},
    };
    for (const Case& c : cases) {
        // The subtraction is done unsigned because the width may not fit in 32 signed bits:
        // -2000000000..2000000000 holds 4000000001 values.
        const std::uint32_t range = static_cast<std::uint32_t>(c.upper) - static_cast<std::uint32_t>(c.lower) + 1;
        // The prediction must be made before the call, and anew for each case, because RNG_Number
        // uses up as many draws as it rejects, plus one.
        const auto draws = FrozenPools::next_draws(25);
        std::uint32_t want = 0;
        bool found = false;
        for (std::uint32_t d : draws) {
            want = d & c.mask;
            if (want < range) {
                found = true;
                break;
            }
        }
        // After 25 rejected draws the last one is reduced by the remainder instead, so the search
        // always ends.
        if (!found) want %= range;
        EXPECT_EQ(RNG_Number(c.lower, c.upper), static_cast<std::int32_t>(static_cast<std::uint32_t>(c.lower) + want))
            << c.lower << ".." << c.upper;
    }
    // The full 32-bit range is one draw, all of it.
    const auto draws = FrozenPools::next_draws(1);
    // This range has 2^32 values, which wraps to 0 in 32 bits, so the loop above could not predict
    // it. The draw is added to the lower bound: 0 gives INT32_MIN.
    EXPECT_EQ(RNG_Long(INT32_MIN, INT32_MAX, nullptr), static_cast<std::int32_t>(0x80000000u + draws[0]));
}

// Bounds that are equal or the wrong way round are no error: the lower argument is returned as it
// stands.
TEST(RngNumber, BoundsAndSpread) {
    EXPECT_EQ(RNG_Number(5, 5), 5);
    EXPECT_EQ(RNG_Number(7, 3), 7);
    EXPECT_EQ(RAN_Long(-1, -9), -1);
    bool seen[3] = {};
    std::int32_t low = 0, high = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t v = RNG_Number(-1, 1);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        // Maps -1, 0 and 1 to the indexes 0, 1 and 2. The ASSERT checks above keep the index
        // inside the array.
        seen[v + 1] = true;
        const std::int32_t w = RNG_Number(-2000000000, 2000000000);
        ASSERT_GE(w, -2000000000);
        ASSERT_LE(w, 2000000000);
        low = std::min(low, w);
        high = std::max(high, w);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // 2000 draws over the whole range reach near both ends.
    EXPECT_LT(low, -1900000000);
    // Values above 1900000000 are about a fortieth of the range, so some 50 of the 2000 draws
    // should fall there, and missing them all by chance is practically impossible.
    EXPECT_GT(high, 1900000000);
}

// True if every byte has an odd number of one bits, the DES parity rule: 0x01 passes, 0x00 does
// not. An empty key passes.
bool odd_parity(const unsigned char* k, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (std::popcount(static_cast<unsigned>(k[i])) % 2 != 1) return false;
    return true;
}

TEST(DesKeyFixup, ReplacesWeakBlocksAndSetsParity) {
    // A weak first block, a semi-weak second one, a good third one, 3 more bytes.
    auto key = qvtest::from_hex("0000000000000000" "E001E001F101F100" "0123456789ABCDEE" "000102");
    const auto third = key;
    ASSERT_EQ(quelvor::des_key_fixup(key.data(), key.size()), 0);
    EXPECT_TRUE(odd_parity(key.data(), key.size()));
    // Only the three whole blocks are tested for weakness; the 3 bytes left over are too short to
    // be a DES key.
    for (std::size_t i = 0; i + 8 <= 24; i += 8) EXPECT_FALSE(quelvor::des_key_is_weak(key.data() + i)) << i;
    // EE has six one bits, so its lowest bit is set to make seven: EF.
    EXPECT_EQ(qvtest::to_hex(key.data() + 16, 8, true), "0123456789ABCDEF") << "a good block only gets parity";
    EXPECT_EQ(qvtest::to_hex(key.data() + 24, 3, true), "010102") << "the partial block gets parity";

    // The fixup works in place: separators and other characters that are not hex digits drop out,
    // and the digits left are packed together in upper case. The second block already has odd
    // parity and must come through otherwise unchanged.
    char text[] = "01:01:01:01:01:01:01:01 zz 89abcdef01234567";
    ASSERT_EQ(quelvor::des_key_fixup_hex(text), 0);
    const std::string fixed(text);
    ASSERT_EQ(fixed.size(), 32u) << fixed;
    EXPECT_EQ(fixed.substr(16), "89ABCDEF01234567");
    const auto bytes = qvtest::from_hex(fixed);
    EXPECT_FALSE(quelvor::des_key_is_weak(bytes.data()));
    EXPECT_TRUE(odd_parity(bytes.data(), bytes.size()));
    char empty[] = "";
    EXPECT_EQ(quelvor::des_key_fixup_hex(empty), NULL_ERROR);
    EXPECT_EQ(quelvor::des_key_fixup_hex(nullptr), NULL_ERROR);
}

// A weak block is far too rare to turn up by chance in 50 rounds, so the parity checks are what
// would show that the fixup was left out.
TEST(DesKeyFixup, GeneratedKeysHaveParityAndNoWeakBlock) {
    for (int round = 0; round < 50; ++round) {
        unsigned char k[24];
        ASSERT_EQ(RAN_TDEAKeyGenerate(k, 0), 0);
        EXPECT_TRUE(odd_parity(k, 24));
        for (int i = 0; i < 24; i += 8) EXPECT_FALSE(quelvor::des_key_is_weak(k + i));
        ASSERT_EQ(RAN_DESKeyGenerate(k, 0), 0);
        EXPECT_TRUE(odd_parity(k, 8));
        ASSERT_EQ(RNG_KeyGenerate(k, 16, "seed", nullptr, RNG_OPT_DES_KEY), 0);
        EXPECT_TRUE(odd_parity(k, 16));
    }
    // The unary plus turns each lambda into a plain function pointer, which gives all the pairs
    // one type, as the list needs. The longest result is 48 digits, hence 49 characters with the
    // NUL.
    for (auto [gen, digits] : {std::pair{+[](char* o) { return RAN_DESKeyGenHex(o, 0); }, 16},
                               std::pair{+[](char* o) { return RAN_TDEAKeyGenHex(o, 0); }, 48},
                               std::pair{+[](char* o) { return RNG_KeyGenHex(o, 8, nullptr, nullptr, 2); }, 16}}) {
        char out[49];
        ASSERT_EQ(gen(out), 0);
        ASSERT_EQ(std::strlen(out), static_cast<std::size_t>(digits)) << out;
        EXPECT_EQ(std::string(out).find_first_not_of("0123456789ABCDEF"), std::string::npos) << out;
        const auto k = qvtest::from_hex(out);
        EXPECT_TRUE(odd_parity(k.data(), k.size())) << out;
    }
}

// A generator whose next output repeats its comparison block fails its
// continuous test; the request then ends the process after a fatal report.
TEST(RngFatalStop, RepeatedOutputEndsTheProcess) {
    // The directory and report options are set up outside EXPECT_EXIT, whose statement runs in a
    // child process. The child's report goes to this directory, where the parent reads it
    // afterwards, and the damaged generator state dies with the child.
    qvtest::TempDir dir("rng-fatal-stop");
    qvtest::ReportOptions opt({.no_message_box = 1, .error_log_dir = dir.path()});
    EXPECT_EXIT(
        {
            FrozenPools frozen;
            GeneratorState& s = quelvor::rng_thread_state();
            GeneratorState copy = s;
            std::uint8_t next[16];
            quelvor::drbg_generate(copy, next, sizeof next, nullptr, 0);
            std::memcpy(s.test_block, next, 8);
            unsigned char out[16];
            RNG_KeyBytes(out, sizeof out, nullptr, 0);
            std::exit(0);  // not reached
        },
        ::testing::ExitedWithCode(1), "");
    // Can only be read once EXPECT_EXIT has returned, when the child has ended.
    const std::string log = qvtest::read_file(dir.file("apierr.log"));
    const std::string eol = qvtest::kTextLineEnd;
    EXPECT_NE(log.find(eol + "quelvorlib (-1073733816) RNG failed continuous testing" + eol), std::string::npos)
        << log;
}

}  // namespace
