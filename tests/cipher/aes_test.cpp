// The table-driven AES engine: the FIPS-197 and SP 800-38A examples through
// every engine this CPU runs, in both directions and in place, the key
// schedules, aes_init's errors and the known-answer test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/modes.hpp"
#include "platform/cpu.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// Runs the test once per engine in the table; an engine this CPU cannot run
// is skipped, and the best one is put back afterwards.
class AesEngine : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        const AesImpl& impl = aes_impls()[GetParam()];
        if (!impl.usable()) GTEST_SKIP() << impl.name << " is not available on this CPU";
        ASSERT_TRUE(aes_impl_select(impl));
        ASSERT_STREQ(aes_impl().name, impl.name);
    }
    void TearDown() override { aes_impl_select_best(); }
};

std::string engine_name(const ::testing::TestParamInfo<std::size_t>& info) {
    return aes_impls()[info.param].name;
}

Bytes transform(std::int32_t mode, const Bytes& key, const Bytes* iv, std::uint32_t encrypt, Bytes data) {
    AesContext ctx;
    EXPECT_EQ(aes_init(ctx, mode, key.data(), key.size(), iv ? iv->data() : nullptr, encrypt), 0);
    EXPECT_EQ(aes_transform(ctx, data.data(), data.data(), data.size()), 0);
    aes_wipe(&ctx);
    return data;
}

TEST_P(AesEngine, Fips197AppendixCThroughBlocksAndEcb) {
    for (const auto& r : qvtest::load_vec("cipher/fips197.vec")) {
        const Bytes key = r.bytes("Key"), plain = r.bytes("Plain"), cipher = r.bytes("Cipher");
        SCOPED_TRACE(r.where());
        // The block functions over both key schedules.
        std::uint32_t rk[60];
        const int nr = aes_expand_key(rk, key.data(), static_cast<int>(key.size() * 8));
        EXPECT_EQ(nr, 6 + static_cast<int>(key.size() / 4));
        std::uint8_t out[16];
        aes_encrypt_block(rk, nr, plain.data(), out);
        EXPECT_EQ(Bytes(out, out + 16), cipher);
        ASSERT_EQ(aes_expand_dec_key(rk, key.data(), static_cast<int>(key.size() * 8)), nr);
        std::memcpy(out, cipher.data(), 16);
        aes_decrypt_block(rk, nr, out, out);  // in place
        EXPECT_EQ(Bytes(out, out + 16), plain);
        // And the engine that runs, through the context.
        EXPECT_EQ(transform(kModeEcb, key, nullptr, 1, plain), cipher);
        EXPECT_EQ(transform(kModeEcb, key, nullptr, 0, cipher), plain);
    }
}

TEST_P(AesEngine, Sp800_38aEveryModeAndKeyLengthBothWays) {
    const auto records = qvtest::load_vec("cipher/sp800_38a.vec");
    ASSERT_EQ(records.size(), 15u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.where() + " " + r.text("Mode"));
        const std::int32_t mode = parse_mode(r.text("Mode").c_str());
        const Bytes key = r.bytes("Key"), plain = r.bytes("Plain"), cipher = r.bytes("Cipher");
        const Bytes iv = r.has("IV") ? r.bytes("IV") : Bytes();
        const Bytes* ivp = r.has("IV") ? &iv : nullptr;
        EXPECT_EQ(transform(mode, key, ivp, 1, plain), cipher);
        EXPECT_EQ(transform(mode, key, ivp, 0, cipher), plain);
        // Block by block through one context gives the same, and out != in.
        for (std::uint32_t encrypt : {1u, 0u}) {
            AesContext ctx;
            ASSERT_EQ(aes_init(ctx, mode, key.data(), key.size(), ivp ? ivp->data() : nullptr, encrypt), 0);
            const Bytes& from = encrypt ? plain : cipher;
            Bytes out(from.size());
            for (std::size_t i = 0; i < from.size(); i += 16)
                ASSERT_EQ(aes_transform(ctx, out.data() + i, from.data() + i, 16), 0);
            EXPECT_EQ(out, encrypt ? cipher : plain) << "encrypt=" << encrypt;
        }
    }
}

// Long runs go through the engine's several-blocks path; the result must be
// what one block at a time gives, in every mode and direction.
TEST_P(AesEngine, LongRunsEqualBlockByBlock) {
    const Bytes key(32, 0x5A), iv(16, 0xA5);
    Bytes data(16 * 37 + 5);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::int32_t mode = 0; mode <= 4; ++mode) {
        const std::size_t len = mode <= 1 ? 16 * 37 : data.size();
        for (std::uint32_t encrypt : {1u, 0u}) {
            AesContext one, many;
            ASSERT_EQ(aes_init(one, mode, key.data(), 32, iv.data(), encrypt), 0);
            ASSERT_EQ(aes_init(many, mode, key.data(), 32, iv.data(), encrypt), 0);
            Bytes a(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len)), b = a;
            for (std::size_t i = 0; i < len; i += 16)
                ASSERT_EQ(aes_transform(one, a.data() + i, a.data() + i, std::min<std::size_t>(16, len - i)), 0);
            ASSERT_EQ(aes_transform(many, b.data(), b.data(), len), 0);
            EXPECT_EQ(a, b) << "mode " << mode << " encrypt " << encrypt;
            EXPECT_EQ(0, std::memcmp(one.chain, many.chain, 16)) << "mode " << mode << " encrypt " << encrypt;
        }
    }
}

// The engine's schedules and mode loops against the portable engine's, on
// keys and data that vary: the same round keys, and the same output and
// register for every mode, direction, key length and run length (the group
// sizes of the engines and their tails), in place and out of place. The CTR
// registers start off and on a multiple of the engines' group sizes, sit just
// below a carry out of the low 64 bits (reached after whole groups, or inside
// one) and at the wrap of the whole register. GCM's counter mode likewise.
TEST_P(AesEngine, AgreesWithThePortableEngine) {
    const AesImpl& ref = aes_impls()[0];
    const AesImpl& impl = aes_impls()[GetParam()];
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    Bytes data(16 * 70);
    for (auto& b : data) b = next();
    const Bytes ivs[] = {
        Bytes(16, 0x3C),
        qvtest::from_hex("0102030405060708fffffffffffffff9"),
        qvtest::from_hex("fffffffffffffffffffffffffffffffd"),
        qvtest::from_hex("00112233445566778899aabbccddee00"),
        qvtest::from_hex("0102030405060708ffffffffffffff00"),
    };
    for (const int bits : {128, 192, 256}) {
        Bytes key(static_cast<std::size_t>(bits / 8));
        for (auto& b : key) b = next();
        std::uint32_t want[60] = {}, got[60] = {};
        ASSERT_EQ(impl.expand_key(got, key.data(), bits), ref.expand_key(want, key.data(), bits));
        EXPECT_EQ(0, std::memcmp(got, want, sizeof want)) << bits << "-bit encryption schedule";
        ASSERT_EQ(impl.expand_dec_key(got, key.data(), bits), ref.expand_dec_key(want, key.data(), bits));
        EXPECT_EQ(0, std::memcmp(got, want, sizeof want)) << bits << "-bit decryption schedule";
        for (std::int32_t mode = 0; mode <= 4; ++mode)
            for (std::uint32_t encrypt : {1u, 0u})
                for (const Bytes& iv : ivs) {
                    if (mode != kModeCtr && &iv != &ivs[0]) continue;
                    AesContext a, b;
                    ASSERT_EQ(aes_init(a, mode, key.data(), key.size(), iv.data(), encrypt), 0);
                    b = a;
                    for (const std::size_t blocks : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 70u}) {
                        SCOPED_TRACE(testing::Message() << bits << " bits, mode " << mode << ", encrypt " << encrypt
                                                        << ", " << blocks << " blocks");
                        const std::size_t n = 16 * blocks;
                        Bytes want_out(n), got_out(n);
                        ref.whole_blocks(a, want_out.data(), data.data(), blocks);
                        impl.whole_blocks(b, got_out.data(), data.data(), blocks);
                        EXPECT_EQ(got_out, want_out) << "out of place";
                        EXPECT_EQ(0, std::memcmp(a.chain, b.chain, 16));
                        Bytes in_place(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
                        ref.whole_blocks(a, want_out.data(), data.data(), blocks);
                        impl.whole_blocks(b, in_place.data(), in_place.data(), blocks);
                        EXPECT_EQ(in_place, want_out) << "in place";
                        EXPECT_EQ(0, std::memcmp(a.chain, b.chain, 16));
                    }
                    aes_wipe(&a);
                    aes_wipe(&b);
                }
        // GCM's 32-bit counter mode, the counter wrapping inside a group of
        // blocks, with partial last blocks.
        AesContext ctx;
        ASSERT_EQ(aes_init(ctx, kModeEcb, key.data(), key.size(), nullptr, 1), 0);
        const Bytes j0 = qvtest::from_hex("cafebabefacedbaddecaf888ffffffe0");
        std::uint32_t cache_a[4], cache_b[4];
        std::uint8_t e_a[16], e_b[16];
        ref.ctr32_start(ctx, j0.data(), e_a, cache_a);
        impl.ctr32_start(ctx, j0.data(), e_b, cache_b);
        EXPECT_EQ(0, std::memcmp(e_a, e_b, 16)) << bits << "-bit E(J0)";
        for (const std::size_t n : {1u, 15u, 16u, 17u, 255u, 256u, 257u, 16u * 37 + 9, 16u * 70}) {
            Bytes want_out(n), got_out(n);
            ref.ctr32_xor(ctx, j0.data(), cache_a, 0xFFFFFFF0u, data.data(), want_out.data(), n);
            impl.ctr32_xor(ctx, j0.data(), cache_b, 0xFFFFFFF0u, data.data(), got_out.data(), n);
            EXPECT_EQ(got_out, want_out) << bits << "-bit counter mode of " << n << " bytes";
        }
        aes_wipe(&ctx);
    }
}

// Long CTR runs, where the engines keep the counter in a register across
// groups: the counter's low byte wraps several times inside one call, from a
// start on and off a group boundary, and the run comes up to a carry out of
// the low 64 bits (it must stop short of it and carry exactly once) and to the
// wrap of the whole register.
TEST_P(AesEngine, LongCtrRunsCrossTheCounterBytesWraps) {
    const AesImpl& ref = aes_impls()[0];
    const AesImpl& impl = aes_impls()[GetParam()];
    constexpr std::size_t kBlocks = 1100;  // four wraps of the low byte and more
    Bytes data(16 * kBlocks);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 29 + (i >> 8));
    const Bytes key(16, 0x6B);
    for (const char* iv_hex : {"000102030405060708090a0b0c0d0e00", "000102030405060708090a0b0c0d0ee5",
                               "0f0e0d0c0b0a0908fffffffffffffd00", "0f0e0d0c0b0a0908fffffffffffffc37",
                               "fffffffffffffffffffffffffffffe40"}) {
        SCOPED_TRACE(iv_hex);
        const Bytes iv = qvtest::from_hex(iv_hex);
        AesContext a, b;
        ASSERT_EQ(aes_init(a, kModeCtr, key.data(), key.size(), iv.data(), 1), 0);
        b = a;
        Bytes want(data.size()), got(data.size());
        ref.whole_blocks(a, want.data(), data.data(), kBlocks);
        impl.whole_blocks(b, got.data(), data.data(), kBlocks);
        EXPECT_EQ(got, want);
        EXPECT_EQ(0, std::memcmp(a.chain, b.chain, 16));
        aes_wipe(&a);
        aes_wipe(&b);
    }
}

// CMAC's chain: the engine's CBC-MAC of n blocks is the register that the
// portable engine's CBC encryption from the same IV leaves behind, for every
// key length and for run lengths around the engines' group sizes; a run of
// no blocks leaves the register as it was.
TEST_P(AesEngine, CbcMacIsThePortableCbcRegister) {
    const AesImpl& ref = aes_impls()[0];
    const AesImpl& impl = aes_impls()[GetParam()];
    Bytes data(16 * 70);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 151 + (i >> 4));
    const Bytes iv = qvtest::from_hex("000102030405060708090a0b0c0d0e0f");
    for (const std::size_t key_len : {16u, 24u, 32u}) {
        const Bytes key(key_len, static_cast<std::uint8_t>(key_len * 3 + 1));
        AesContext ecb, cbc;
        ASSERT_EQ(aes_init(ecb, kModeEcb, key.data(), key_len, nullptr, 1), 0);
        for (const std::size_t blocks : {0u, 1u, 2u, 3u, 8u, 9u, 16u, 17u, 70u}) {
            SCOPED_TRACE(testing::Message() << key_len << "-byte key, " << blocks << " blocks");
            ASSERT_EQ(aes_init(cbc, kModeCbc, key.data(), key_len, iv.data(), 1), 0);
            Bytes out(16 * blocks);
            if (blocks > 0) ref.whole_blocks(cbc, out.data(), data.data(), blocks);
            Bytes mac = iv;
            impl.cbc_mac(ecb, mac.data(), data.data(), blocks);
            EXPECT_EQ(mac, Bytes(cbc.chain, cbc.chain + 16));
        }
        aes_wipe(&ecb);
        aes_wipe(&cbc);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AesEngine, ::testing::Range<std::size_t>(0, aes_impls().size()), engine_name);

TEST(AesCore, PortableEngineComesFirstAndOneIsChosen) {
    ASSERT_FALSE(aes_impls().empty());
    EXPECT_STREQ(aes_impls()[0].name, "portable");
    EXPECT_TRUE(aes_impls()[0].usable());
    EXPECT_NE(aes_impl().name, nullptr);
}

TEST(AesCore, InitErrors) {
    const Bytes key(32, 1), iv(16, 2);
    AesContext ctx;
    struct Case {
        std::int32_t mode;
        std::size_t key_length;
        bool iv;
        std::int32_t want;
    } cases[] = {
        {kModeEcb, 20, false, BAD_KEY_LEN_ERROR}, {kModeEcb, 0, false, BAD_KEY_LEN_ERROR},
        {kModeCbc, 16, false, BAD_IV_ERROR},      {kModeCtr, 16, false, BAD_IV_ERROR},
        {-1, 16, false, BAD_IV_ERROR},            {-1, 16, true, BAD_MODE_ERROR},
        {5, 16, true, BAD_MODE_ERROR},            {kModeEcb, 16, false, 0},
        {kModeCfb, 24, true, 0},                  {kModeOfb, 32, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aes_init(ctx, c.mode, key.data(), c.key_length, c.iv ? iv.data() : nullptr, 1), c.want)
            << "mode " << c.mode << " key " << c.key_length << " iv " << c.iv;
}

// ECB and CBC decryption build the inverse schedule; the forward-only modes
// build the forward one whatever the direction.
TEST(AesCore, ScheduleFollowsModeAndDirection) {
    const Bytes key = qvtest::from_hex("000102030405060708090a0b0c0d0e0f"), iv(16, 0);
    std::uint32_t enc[60], dec[60];
    aes_expand_key(enc, key.data(), 128);
    aes_expand_dec_key(dec, key.data(), 128);
    for (std::int32_t mode = 0; mode <= 4; ++mode) {
        AesContext ctx;
        ASSERT_EQ(aes_init(ctx, mode, key.data(), 16, iv.data(), 0), 0);
        EXPECT_EQ(ctx.rounds, 10);
        EXPECT_EQ(ctx.key_bits, 128u);
        const std::uint32_t* want = mode <= 1 ? dec : enc;
        EXPECT_EQ(0, std::memcmp(ctx.round_keys, want, 44 * 4)) << "mode " << mode;
    }
    // The last encryption round key of FIPS-197 Appendix A.1 is the first one
    // of the inverse schedule.
    const Bytes a1 = qvtest::from_hex("2b7e151628aed2a6abf7158809cf4f3c");
    aes_expand_key(enc, a1.data(), 128);
    aes_expand_dec_key(dec, a1.data(), 128);
    EXPECT_EQ(enc[4], 0xa0fafe17u);
    EXPECT_EQ(enc[40], 0xd014f9a8u);
    EXPECT_EQ(enc[43], 0xb6630ca6u);
    EXPECT_EQ(dec[0], enc[40]);
    EXPECT_EQ(aes_expand_key(enc, key.data(), 160), 0);
}

TEST(AesCore, WipeZeroesTheContextAndIgnoresNull) {
    const Bytes key(16, 9), iv(16, 8);
    AesContext ctx;
    ASSERT_EQ(aes_init(ctx, kModeCbc, key.data(), 16, iv.data(), 1), 0);
    aes_wipe(&ctx);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&ctx);
    EXPECT_EQ(Bytes(bytes, bytes + sizeof ctx), Bytes(sizeof ctx, 0));
    aes_wipe(nullptr);
}

TEST(AesCore, KnownAnswerTestPasses) { EXPECT_EQ(aes_self_test(), 0); }

// Without AES-NI (and with QUELVOR_CPU=portable) the bitsliced engine runs,
// never the table-driven one, whose lookups follow the key and the data.
TEST(AesCore, WithoutAesNiTheBitslicedEngineIsChosen) {
    EXPECT_STRNE(aes_impl().name, "portable");
    if (platform::cpu_portable_requested()) {
        EXPECT_STREQ(aes_impl().name, "bitsliced");
    }
    cpu_features_mask_for_tests(CpuFeatures{});
    aes_impl_select_best();
    EXPECT_STREQ(aes_impl().name, "bitsliced");
    cpu_features_reset_for_tests();
    aes_impl_select_best();
}

}  // namespace
