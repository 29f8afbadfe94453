// The variable-block Rijndael engines against a second computation written
// here from the cipher's definition (words and xtime instead of the engine's
// byte matrices and logarithm tables), for every key and block length, and
// on the FIPS-197 examples with the 128-bit block. Every engine this CPU runs
// takes each test; long runs compare them with the reference engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/rijndael.hpp"
#include "platform/cpu.hpp"
#include "quelvor.h"
#include "support/gf256.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// ---- The reference: Rijndael as the definition states it. ----
namespace ref {

using qvtest::gf_mul;

inline std::uint8_t xt(std::uint8_t a) { return qvtest::gf_xtime(a); }
inline std::uint8_t mul(std::uint8_t a, std::uint8_t b) { return gf_mul(a, b); }
inline std::uint8_t sbox(std::uint8_t x) { return qvtest::aes_sbox(x); }

// One key and block length pair. The constructor expands the key once; encrypt and decrypt then
// work in place on a single block of 4 * nb bytes and leave the object unchanged. Lengths nb and
// nk count 32-bit words, and nr is the number of rounds.
struct Cipher {
    int nb, nk, nr;
    // How many columns each row is rotated by; row 0 stays where it is.
    int c[4];
    std::uint8_t s[256], si[256];
    std::vector<std::uint8_t> w;  // (nr + 1) * nb words of 4 bytes, byte 0 first

    Cipher(const Bytes& key, int block_bits) {
        nb = block_bits / 32;
        nk = static_cast<int>(key.size() / 4);
        // The longer of key and block sets the round count: a 128-bit key with a 256-bit block
        // gives max(8, 4) + 6 = 14 rounds.
        nr = std::max(nb, nk) + 6;
        c[0] = 0;
        c[1] = 1;
        // The 256-bit block rotates its rows by 1, 3 and 4 columns, the shorter blocks by 1, 2 and
        // 3.
        c[2] = nb == 8 ? 3 : 2;
        c[3] = nb == 8 ? 4 : 3;
        for (int x = 0; x < 256; ++x) {
            s[x] = sbox(static_cast<std::uint8_t>(x));
            // The inverse table comes from turning the forward one round, so the two cannot
            // disagree.
            si[s[x]] = static_cast<std::uint8_t>(x);
        }
        // One round key of nb words for each round and one more for the key addition before the
        // first.
        const int words = nb * (nr + 1);
        w.assign(4 * static_cast<std::size_t>(std::max(words, nk)), 0);
        std::memcpy(w.data(), key.data(), key.size());
        // The round constant doubles in the field at every nk-th word. A 128-bit key with a
        // 256-bit block needs 120 words and so 29 constants. After 0x80 plain doubling would
        // overflow the byte, and the field reduction gives 0x1B.
        std::uint8_t rcon = 1;
        for (int i = nk; i < words; ++i) {
            std::uint8_t t[4];
            std::memcpy(t, &w[4 * (i - 1)], 4);
            if (i % nk == 0) {
                // t[0] is overwritten first, but its old value is still needed for t[3] at the end
                // of the rotation.
                const std::uint8_t t0 = t[0];
                t[0] = static_cast<std::uint8_t>(s[t[1]] ^ rcon);
                t[1] = s[t[2]];
                t[2] = s[t[3]];
                t[3] = s[t0];
                rcon = xt(rcon);
            } else if (nk > 6 && i % nk == 4) {
                // Only 256-bit keys get here: with nk = 8, the words 12, 20, 28 and so on pass
                // through the S-box without rotation or round constant.
                for (auto& b : t) b = s[b];
            }
            for (int k = 0; k < 4; ++k) w[4 * i + k] = static_cast<std::uint8_t>(w[4 * (i - nk) + k] ^ t[k]);
        }
    }

    // state[col * 4 + row], the block's own byte order.
    void add_key(std::uint8_t* st, int round) const {
        // Round keys follow the block size, not the key size: with nb = 8, round 2 starts at byte
        // 64 of w.
        for (int i = 0; i < 4 * nb; ++i) st[i] ^= w[4 * nb * round + i];
    }
    // Moves each row round by its offset, collecting the result in a copy because later columns
    // still need the old bytes. With nb = 8, column 0 of row 2 comes from column 3 going forward
    // and from column 5 in the inverse.
    void shift(std::uint8_t* st, bool inverse) const {
        std::uint8_t t[32];
        for (int col = 0; col < nb; ++col)
            for (int row = 0; row < 4; ++row) {
                // Adding nb before the remainder keeps the index from going negative, as % in C++
                // keeps the sign of the dividend.
                const int from = inverse ? (col - c[row] + nb) % nb : (col + c[row]) % nb;
                t[4 * col + row] = st[4 * from + row];
            }
        std::memcpy(st, t, 4 * static_cast<std::size_t>(nb));
    }
    // Multiplies each column by a matrix whose rows are rotations of one another, so the first row
    // in m is enough: 2 3 1 1 forward, 14 11 13 9 for the inverse.
    void mix(std::uint8_t* st, bool inverse) const {
        const std::uint8_t m[4] = {static_cast<std::uint8_t>(inverse ? 14 : 2), static_cast<std::uint8_t>(inverse ? 11 : 3),
                                   static_cast<std::uint8_t>(inverse ? 13 : 1), static_cast<std::uint8_t>(inverse ? 9 : 1)};
        for (int col = 0; col < nb; ++col) {
            std::uint8_t a[4];
            // All four result bytes depend on all four old ones, so the column is copied before it
            // is overwritten.
            std::memcpy(a, st + 4 * col, 4);
            for (int r = 0; r < 4; ++r)
                st[4 * col + r] = static_cast<std::uint8_t>(mul(m[0], a[r]) ^ mul(m[1], a[(r + 1) % 4]) ^
                                                            mul(m[2], a[(r + 2) % 4]) ^ mul(m[3], a[(r + 3) % 4]));
        }
    }
    void encrypt(std::uint8_t* st) const {
        add_key(st, 0);
        for (int r = 1; r <= nr; ++r) {
            for (int i = 0; i < 4 * nb; ++i) st[i] = s[st[i]];
            shift(st, false);
            // The last round has no column mixing, and decrypt leaves out the inverse mixing in
            // the same round.
            if (r != nr) mix(st, false);
            add_key(st, r);
        }
    }
    // Undoes encrypt step by step in reverse order. The round key is removed before the inverse
    // mixing, so the encryption key schedule serves unchanged.
    void decrypt(std::uint8_t* st) const {
        for (int r = nr; r >= 1; --r) {
            add_key(st, r);
            if (r != nr) mix(st, true);
            shift(st, true);
            for (int i = 0; i < 4 * nb; ++i) st[i] = si[st[i]];
        }
        add_key(st, 0);
    }
};

}  // namespace ref

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    // The shifted term keeps the bytes from repeating every 256; with it the pattern repeats only
    // after 2048, so blocks in these tests do not line up by accident.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 29 + (i >> 3));
    return b;
}

// Runs the test once per engine; an engine this CPU cannot run is skipped,
// and the best one is put back afterwards.
class Rijndael : public ::testing::TestWithParam<std::size_t> {
protected:
    // The test parameter is an index into rijndael_impls(). The choice made here applies to later
    // rijndael_init calls, so it has to happen before the test body prepares a context.
    void SetUp() override {
        const RijndaelImpl& impl = rijndael_impls()[GetParam()];
        if (!impl.usable()) GTEST_SKIP() << impl.name << " is not available on this CPU";
        ASSERT_TRUE(rijndael_impl_select(impl));
    }
    // The selected engine is shared by the whole program, and TearDown also runs after a skip, so
    // no later test inherits this one's choice.
    void TearDown() override { rijndael_impl_select_best(); }
};

// Names the test instance after its engine. GoogleTest needs these names to be unique and made of
// letters, digits or underscores.
std::string engine_name(const ::testing::TestParamInfo<std::size_t>& info) {
    return rijndael_impls()[info.param].name;
}

TEST_P(Rijndael, EveryKeyAndBlockLengthMatchesTheReference) {
    for (int key_bits : {128, 192, 256}) {
        for (int block_bits : {128, 192, 256}) {
            SCOPED_TRACE("key " + std::to_string(key_bits) + " block " + std::to_string(block_bits));
            const std::size_t b = static_cast<std::size_t>(block_bits / 8);
            const Bytes key = pattern(static_cast<std::size_t>(key_bits / 8), static_cast<std::uint8_t>(key_bits + block_bits));
            const Bytes iv = pattern(b, 0x77), plain = pattern(3 * b, 0x10);
            const ref::Cipher r(key, block_bits);
            EXPECT_EQ(rijndael_rounds(key_bits, block_bits), r.nr);
            // Reference ECB and CBC of three blocks.
            Bytes ecb = plain, cbc = plain;
            // Holds the previous ciphertext block, beginning with the IV, which CBC mixes into the
            // next plaintext block.
            Bytes reg = iv;
            for (std::size_t i = 0; i < plain.size(); i += b) {
                r.encrypt(&ecb[i]);
                for (std::size_t k = 0; k < b; ++k) cbc[i + k] ^= reg[k];
                r.encrypt(&cbc[i]);
                reg.assign(cbc.begin() + static_cast<std::ptrdiff_t>(i), cbc.begin() + static_cast<std::ptrdiff_t>(i + b));
            }
            Bytes back = ecb;
            // Only the first block is decrypted, which is enough to show that the reference's two
            // directions fit together.
            r.decrypt(&back[0]);
            EXPECT_EQ(Bytes(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(b)),
                      Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(b)))
                << "the reference itself round-trips";
            for (std::int32_t mode : {0, 1}) {
                const Bytes& want = mode == 0 ? ecb : cbc;
                RijndaelContext ctx;
                ASSERT_EQ(rijndael_init(ctx, mode, key.data(), key.size(), block_bits, iv.data(), 1), 0);
                Bytes out(plain.size());
                ASSERT_EQ(rijndael_transform(ctx, out.data(), plain.data(), plain.size()), 0);
                EXPECT_EQ(out, want) << "mode " << mode;
                // Preparing the context again switches it to decryption and puts the IV back into
                // the register, which encryption has moved on.
                ASSERT_EQ(rijndael_init(ctx, mode, key.data(), key.size(), block_bits, iv.data(), 0), 0);
                // Decrypting one block and then two works for CBC only if the first call leaves
                // its ciphertext block in the register. In place, that block must be saved before
                // the plaintext overwrites it.
                ASSERT_EQ(rijndael_transform(ctx, out.data(), out.data(), b), 0);  // in place, chained
                ASSERT_EQ(rijndael_transform(ctx, out.data() + b, out.data() + b, 2 * b), 0);
                EXPECT_EQ(out, plain) << "mode " << mode;
                rijndael_wipe(&ctx);
            }
        }
    }
}

TEST_P(Rijndael, Fips197AppendixCWithTheAesBlock) {
    for (const auto& r : qvtest::load_vec("cipher/fips197.vec")) {
        const Bytes key = r.bytes("Key"), plain = r.bytes("Plain"), cipher = r.bytes("Cipher");
        RijndaelContext ctx;
        ASSERT_EQ(rijndael_init(ctx, 0, key.data(), key.size(), 128, nullptr, 1), 0);
        Bytes out(16);
        ASSERT_EQ(rijndael_transform(ctx, out.data(), plain.data(), 16), 0);
        EXPECT_EQ(out, cipher) << r.where();
        // The direction is an argument here, so a context prepared for encryption must also be
        // able to decrypt.
        rijndael_ecb(ctx, out.data(), out.data(), 16, 0);
        EXPECT_EQ(out, plain) << r.where();
    }
}

TEST_P(Rijndael, TrailingBytesAreLeftAlone) {
    const Bytes key = pattern(16, 1), data = pattern(40, 2);
    RijndaelContext ctx;
    ASSERT_EQ(rijndael_init(ctx, 0, key.data(), 16, 256, nullptr, 1), 0);
    Bytes out(40, 0xEE), in_place = data;
    // With a 32-byte block, 40 bytes hold one whole block and 8 left over. The call still returns
    // 0, and only the whole block is processed.
    ASSERT_EQ(rijndael_transform(ctx, out.data(), data.data(), 40), 0);
    ASSERT_EQ(rijndael_transform(ctx, in_place.data(), in_place.data(), 40), 0);
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), Bytes(8, 0xEE)) << "not written";
    EXPECT_EQ(Bytes(in_place.begin() + 32, in_place.end()), Bytes(data.begin() + 32, data.end())) << "untouched";
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), Bytes(in_place.begin(), in_place.begin() + 32));
    EXPECT_NE(Bytes(out.begin(), out.begin() + 32), Bytes(data.begin(), data.begin() + 32));
}

TEST_P(Rijndael, InitErrorsAndTheEcbSideDoor) {
    const Bytes key(32, 3), iv(32, 4);
    RijndaelContext ctx;
    EXPECT_EQ(rijndael_init(ctx, 0, key.data(), 20, 128, nullptr, 1), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(rijndael_init(ctx, 0, key.data(), 20, 160, nullptr, 1), BAD_KEY_LEN_ERROR) << "key length first";
    EXPECT_EQ(rijndael_init(ctx, 0, key.data(), 16, 160, nullptr, 1), BAD_BLK_LEN_ERROR);
    EXPECT_EQ(rijndael_init(ctx, 1, key.data(), 16, 128, nullptr, 1), BAD_IV_ERROR);
    // The next two calls differ only in the IV. Any mode but 0 needs one, and its absence is
    // reported before an unknown mode is, so mode 2 gives BAD_MODE_ERROR only once an IV is there.
    EXPECT_EQ(rijndael_init(ctx, 2, key.data(), 16, 128, nullptr, 1), BAD_IV_ERROR);
    EXPECT_EQ(rijndael_init(ctx, 2, key.data(), 16, 128, iv.data(), 1), BAD_MODE_ERROR);
    EXPECT_EQ(rijndael_init(ctx, -1, key.data(), 16, 128, iv.data(), 1), BAD_MODE_ERROR);
    // ECB in either direction leaves the CBC register alone.
    ASSERT_EQ(rijndael_init(ctx, 1, key.data(), 24, 192, iv.data(), 0), 0);
    Bytes block = pattern(24, 9), copy = block;
    rijndael_ecb(ctx, block.data(), block.data(), 24, 1);
    EXPECT_EQ(Bytes(ctx.chain, ctx.chain + 24), Bytes(iv.begin(), iv.begin() + 24));
    rijndael_ecb(ctx, block.data(), block.data(), 24, 0);
    EXPECT_EQ(block, copy);
    // rijndael_init refuses such a mode, so the field is set by hand to reach the check inside
    // rijndael_transform.
    ctx.mode = 3;
    EXPECT_EQ(rijndael_transform(ctx, block.data(), block.data(), 24), BAD_MODE_ERROR);
    rijndael_wipe(&ctx);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&ctx);
    // Comparing the raw bytes covers the whole context, including key material, the register and
    // any padding.
    EXPECT_EQ(Bytes(p, p + sizeof ctx), Bytes(sizeof ctx, 0));
    rijndael_wipe(nullptr);
}

// Runs of blocks on both sides of the engines' groups (eight or four blocks
// in flight, batches of four or two), for every key and block length, both
// directions, ECB and CBC, in place and apart: the same output and CBC
// register as the reference engine, also when a run continues the last.
TEST_P(Rijndael, LongRunsAgreeWithTheReferenceEngine) {
    const RijndaelImpl& ref = rijndael_impls()[0];
    const RijndaelImpl& impl = rijndael_impls()[GetParam()];
    // 608 bytes, enough for the longest run: 17 blocks of 32 bytes are 544.
    const Bytes data = pattern(32 * 19, 0x5A);
    for (int key_bits : {128, 192, 256})
        for (int block_bits : {128, 192, 256}) {
            const std::size_t b = static_cast<std::size_t>(block_bits / 8);
            const Bytes key = pattern(static_cast<std::size_t>(key_bits / 8), static_cast<std::uint8_t>(key_bits ^ block_bits));
            const Bytes iv = pattern(b, 0xC3);
            for (std::int32_t mode : {0, 1})
                for (std::uint32_t encrypt : {1u, 0u}) {
                    RijndaelContext want, got;
                    // A context takes the engine selected when it is prepared and keeps it, so
                    // each selection must come right before its own rijndael_init. After that both
                    // contexts can be used in turn without switching.
                    ASSERT_TRUE(rijndael_impl_select(ref));
                    ASSERT_EQ(rijndael_init(want, mode, key.data(), key.size(), block_bits, iv.data(), encrypt), 0);
                    ASSERT_TRUE(rijndael_impl_select(impl));
                    ASSERT_EQ(rijndael_init(got, mode, key.data(), key.size(), block_bits, iv.data(), encrypt), 0);
                    // Both contexts go through all these lengths without being prepared again, so
                    // each CBC run starts from the register the one before it left.
                    for (std::size_t blocks : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 17u}) {
                        SCOPED_TRACE(testing::Message() << "key " << key_bits << " block " << block_bits << " mode "
                                                        << mode << " encrypt " << encrypt << ", " << blocks << " blocks");
                        const std::size_t n = blocks * b;
                        Bytes want_out(n), got_out(n);
                        ASSERT_EQ(rijndael_transform(want, want_out.data(), data.data(), n), 0);
                        ASSERT_EQ(rijndael_transform(got, got_out.data(), data.data(), n), 0);
                        EXPECT_EQ(got_out, want_out) << "apart";
                        EXPECT_EQ(Bytes(got.chain, got.chain + b), Bytes(want.chain, want.chain + b));
                        Bytes in_place(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
                        // The reference runs a second time as well, so that both registers have
                        // moved equally far when the in-place result is compared.
                        ASSERT_EQ(rijndael_transform(want, want_out.data(), data.data(), n), 0);
                        ASSERT_EQ(rijndael_transform(got, in_place.data(), in_place.data(), n), 0);
                        EXPECT_EQ(in_place, want_out) << "in place";
                        EXPECT_EQ(Bytes(got.chain, got.chain + b), Bytes(want.chain, want.chain + b));
                        // The flipped flag turns encryption into decryption and the reverse. ECB
                        // does not touch the register, so this call does not disturb the next,
                        // longer run.
                        rijndael_ecb(want, want_out.data(), data.data(), n, encrypt ^ 1u);
                        rijndael_ecb(got, got_out.data(), data.data(), n, encrypt ^ 1u);
                        EXPECT_EQ(got_out, want_out) << "ECB the other way";
                    }
                    rijndael_wipe(&want);
                    rijndael_wipe(&got);
                }
        }
}

// Every engine gets an instance, even one this CPU lacks; SetUp then reports it as skipped instead
// of leaving it out unseen.
INSTANTIATE_TEST_SUITE_P(Engines, Rijndael, ::testing::Range<std::size_t>(0, rijndael_impls().size()), engine_name);

// The table-driven reference comes first and is never the choice: without
// AES-NI (or with QUELVOR_CPU=portable) the bitsliced engine runs. A context
// keeps the engine that prepared it when the choice changes.
TEST(RijndaelChoice, WithoutAesNiTheBitslicedEngineRunsAndContextsKeepTheirs) {
    EXPECT_STREQ(rijndael_impls()[0].name, "tables");
    const Bytes key = pattern(32, 7), plain = pattern(64, 8);
    RijndaelContext before;
    ASSERT_EQ(rijndael_init(before, 0, key.data(), 32, 256, nullptr, 1), 0);
    const RijndaelImpl* best = before.impl;
    EXPECT_STRNE(best->name, "tables");
    if (platform::cpu_portable_requested()) {
        EXPECT_STREQ(best->name, "bitsliced");
    }
    // Pretends that the CPU has no special features. The mask must be in place before the
    // selection below, which is what acts on it.
    cpu_features_mask_for_tests(CpuFeatures{});
    rijndael_impl_select_best();
    EXPECT_STREQ(rijndael_impl().name, "bitsliced");
    RijndaelContext after;
    ASSERT_EQ(rijndael_init(after, 0, key.data(), 32, 256, nullptr, 1), 0);
    EXPECT_EQ(after.impl, &rijndael_impl());
    // The new selection must not reach a context that is already prepared, whose key schedule was
    // laid out by its own engine.
    EXPECT_EQ(before.impl, best);
    Bytes a(64), b(64);
    ASSERT_EQ(rijndael_transform(before, a.data(), plain.data(), 64), 0);
    ASSERT_EQ(rijndael_transform(after, b.data(), plain.data(), 64), 0);
    EXPECT_EQ(a, b);
    // The real features have to return before the best engine is chosen again, or the later tests
    // would stay on the bitsliced one.
    cpu_features_reset_for_tests();
    rijndael_impl_select_best();
    rijndael_wipe(&before);
    rijndael_wipe(&after);
    // Returns success but writes nothing: a still holds the ciphertext from before, so it still
    // equals b.
    EXPECT_EQ(rijndael_transform(after, a.data(), plain.data(), 64), 0) << "a wiped context does nothing";
    EXPECT_EQ(a, b);
}

}  // namespace
