// The mode layer on its own: mode strings, the counter, partial blocks,
// chaining across calls, and the rules every cipher inherits. A toy cipher
// whose blocks can be read back shows the register directly; AES shows the
// same rules on a real cipher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/modes.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// E rotates the block left by one byte and adds k to every byte; D undoes it.
// With k = 0 and a zero input, CTR's output is the counter itself.
template <std::size_t B>
struct Toy {
    struct Context {
        std::uint32_t encrypt;
        std::uint32_t mode;
        std::uint8_t chain[B];
        std::uint8_t k;
    };
    static constexpr std::size_t kBlock = B;
    static void encrypt_blocks(const Context& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        for (std::size_t b = 0; b < n; ++b, in += B, out += B) {
            std::uint8_t t[B];
            for (std::size_t i = 0; i < B; ++i) t[i] = static_cast<std::uint8_t>(in[(i + 1) % B] + c.k);
            std::memcpy(out, t, B);
        }
    }
    static void decrypt_blocks(const Context& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        for (std::size_t b = 0; b < n; ++b, in += B, out += B) {
            std::uint8_t t[B];
            for (std::size_t i = 0; i < B; ++i) t[(i + 1) % B] = static_cast<std::uint8_t>(in[i] - c.k);
            std::memcpy(out, t, B);
        }
    }
    static Context make(std::int32_t mode, const Bytes& iv, std::uint32_t encrypt, std::uint8_t k = 0) {
        Context c{};
        c.k = k;
        EXPECT_EQ(mode_setup<Toy>(c, mode, iv.empty() ? nullptr : iv.data(), encrypt), 0);
        return c;
    }
};

TEST(ParseMode, FirstThreeLettersInEitherCase) {
    const struct {
        const char* text;
        std::int32_t mode;
    } cases[] = {
        {"ECB", 0}, {"ecb", 0}, {"Cbc", 1}, {"CbC", 1}, {"CFB", 2}, {"CFB8", 2}, {"OFB", 3}, {"ofb", 3},
        {"CTR", 4}, {"ctr", 4}, {"CTRX", 4}, {"CBC mode", 1},
        {"EC", -1}, {"", -1}, {"CB1", -1}, {"XYZ", -1}, {" CBC", -1}, {"C@C", -1}, {"\xC3\x89" "CB", -1},
        // Characters one bit away from the letters of a mode.
        {"c`c", -1}, {"CB\x03", -1}, {"\xE5\xE3\xE2", -1}, {"C[C", -1}, {"c{c", -1}, {"OF", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_mode(c.text), c.mode) << '"' << c.text << '"';
    EXPECT_EQ(parse_mode(nullptr), -1);
}

// The whole block is one big-endian counter.
TEST(ModeLayer, CounterCarriesThroughTheWholeBlock) {
    const struct {
        const char* start;
        const char* next;
    } cases16[] = {
        {"000000000000000000000000000000ff", "00000000000000000000000000000100"},
        {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
        {"00ffffffffffffffffffffffffffffff", "01000000000000000000000000000000"},
        {"0000000000000000ffffffffffffffff", "00000000000000010000000000000000"},
        {"000102030405060708090a0b0c0d0e0f", "000102030405060708090a0b0c0d0e10"},
    };
    for (const auto& c : cases16) {
        auto ctx = Toy<16>::make(kModeCtr, qvtest::from_hex(c.start), 1);
        Bytes data(32, 0);
        ASSERT_EQ(mode_transform<Toy<16>>(ctx, data.data(), data.data(), data.size()), 0);
        // The toy's E rotates by one byte: undo that to see the counters.
        Toy<16>::decrypt_blocks(ctx, data.data(), data.data(), 2);
        EXPECT_EQ(qvtest::to_hex(data.data(), 16), c.start);
        EXPECT_EQ(qvtest::to_hex(data.data() + 16, 16), c.next);
    }
    // The 8-byte ciphers: the carry crosses the two 32-bit halves.
    auto ctx = Toy<8>::make(kModeCtr, qvtest::from_hex("00000000ffffffff"), 1);
    Bytes data(8, 0);
    ASSERT_EQ(mode_transform<Toy<8>>(ctx, data.data(), data.data(), 8), 0);
    EXPECT_EQ(qvtest::to_hex(ctx.chain, 8), "0000000100000000");
    ctx = Toy<8>::make(kModeCtr, qvtest::from_hex("ffffffffffffffff"), 1);
    ASSERT_EQ(mode_transform<Toy<8>>(ctx, data.data(), data.data(), 8), 0);
    EXPECT_EQ(qvtest::to_hex(ctx.chain, 8), "0000000000000000");
}

// The same on AES: the second keystream block is E of the incremented block.
TEST(ModeLayer, AesCtrCarryMatchesTheBlockFunction) {
    const Bytes key = qvtest::from_hex("2b7e151628aed2a6abf7158809cf4f3c");
    for (const char* start : {"000000000000000000000000000000ff", "ffffffffffffffffffffffffffffffff"}) {
        const Bytes iv = qvtest::from_hex(start);
        AesContext ctx;
        ASSERT_EQ(aes_init(ctx, kModeCtr, key.data(), 16, iv.data(), 1), 0);
        Bytes ks(32, 0);
        ASSERT_EQ(aes_transform(ctx, ks.data(), ks.data(), 32), 0);
        std::uint32_t rk[60];
        const int nr = aes_expand_key(rk, key.data(), 128);
        Bytes next = iv;
        for (std::size_t i = 16; i-- > 0;)
            if (++next[i] != 0) break;
        std::uint8_t want[16];
        aes_encrypt_block(rk, nr, next.data(), want);
        EXPECT_EQ(Bytes(ks.begin() + 16, ks.end()), Bytes(want, want + 16)) << start;
    }
}

// A partial block is a whole zero-padded block of which r bytes are written:
// the bytes equal the start of a whole block's result, and the register has
// moved one whole step.
TEST(ModeLayer, PartialFinalBlockAdvancesOneWholeStep) {
    const Bytes key(16, 0x42), iv = qvtest::from_hex("00112233445566778899aabbccddeeff");
    Bytes plain(16);
    for (std::size_t i = 0; i < 16; ++i) plain[i] = static_cast<std::uint8_t>(0xF0 + i);
    for (std::int32_t mode : {kModeCfb, kModeOfb, kModeCtr}) {
        for (std::uint32_t encrypt : {1u, 0u}) {
            AesContext whole, part;
            ASSERT_EQ(aes_init(whole, mode, key.data(), 16, iv.data(), encrypt), 0);
            ASSERT_EQ(aes_init(part, mode, key.data(), 16, iv.data(), encrypt), 0);
            Bytes full = plain;
            ASSERT_EQ(aes_transform(whole, full.data(), full.data(), 16), 0);
            Bytes out(6, 0xEE);
            ASSERT_EQ(aes_transform(part, out.data(), plain.data(), 5), 0);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), Bytes(full.begin(), full.begin() + 5))
                << "mode " << mode << " encrypt " << encrypt;
            EXPECT_EQ(out[5], 0xEE) << "wrote past the partial block";
            if (mode != kModeCfb) {
                // OFB and CTR registers do not depend on the data.
                EXPECT_EQ(0, std::memcmp(whole.chain, part.chain, 16)) << "mode " << mode;
            }
        }
    }
}

// After a partial CFB block both directions hold the r ciphertext bytes and
// the unused keystream, so a stream that goes on still decrypts.
TEST(ModeLayer, CfbGoesOnAfterAPartialBlock) {
    const Bytes key(24, 0x17), iv(16, 0x71);
    Bytes plain(53);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 13);
    for (std::size_t first : {1u, 5u, 15u, 21u}) {
        AesContext enc, dec;
        ASSERT_EQ(aes_init(enc, kModeCfb, key.data(), 24, iv.data(), 1), 0);
        ASSERT_EQ(aes_init(dec, kModeCfb, key.data(), 24, iv.data(), 0), 0);
        Bytes data = plain, copy(first);
        ASSERT_EQ(aes_transform(enc, data.data(), data.data(), first), 0);
        ASSERT_EQ(aes_transform(dec, copy.data(), data.data(), first), 0);
        EXPECT_EQ(0, std::memcmp(enc.chain, dec.chain, 16)) << first;
        ASSERT_EQ(aes_transform(enc, data.data() + first, data.data() + first, data.size() - first), 0);
        ASSERT_EQ(aes_transform(dec, data.data() + first, data.data() + first, data.size() - first), 0);  // in place
        std::memcpy(data.data(), copy.data(), first);
        EXPECT_EQ(data, plain) << "first call of " << first << " bytes";
    }
}

// Calls of whole blocks continue the chain exactly; after a partial block the
// keystream restarts at the next whole block (20 + 12 bytes of CTR use three
// counter values, not two).
TEST(ModeLayer, ChainingAcrossCalls) {
    const Bytes key(32, 0x33), iv(16, 0xC3);
    Bytes plain(64);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    for (std::int32_t mode = 0; mode <= 4; ++mode) {
        for (std::uint32_t encrypt : {1u, 0u}) {
            AesContext one, split;
            ASSERT_EQ(aes_init(one, mode, key.data(), 32, iv.data(), encrypt), 0);
            ASSERT_EQ(aes_init(split, mode, key.data(), 32, iv.data(), encrypt), 0);
            Bytes a = plain, b = plain;
            ASSERT_EQ(aes_transform(one, a.data(), a.data(), 64), 0);
            for (std::size_t off : {0u, 16u, 48u}) {
                const std::size_t len = off == 16 ? 32 : 16;
                ASSERT_EQ(aes_transform(split, b.data() + off, b.data() + off, len), 0);
            }
            EXPECT_EQ(a, b) << "mode " << mode << " encrypt " << encrypt;
        }
    }
    AesContext one, split;
    ASSERT_EQ(aes_init(one, kModeCtr, key.data(), 32, iv.data(), 1), 0);
    ASSERT_EQ(aes_init(split, kModeCtr, key.data(), 32, iv.data(), 1), 0);
    Bytes a(32, 0), b(32, 0);
    ASSERT_EQ(aes_transform(one, a.data(), a.data(), 32), 0);
    ASSERT_EQ(aes_transform(split, b.data(), b.data(), 20), 0);
    ASSERT_EQ(aes_transform(split, b.data() + 20, b.data() + 20, 12), 0);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 20), Bytes(b.begin(), b.begin() + 20));
    EXPECT_NE(Bytes(a.begin() + 20, a.end()), Bytes(b.begin() + 20, b.end()));
    // The 12 bytes came from the third counter value.
    AesContext third;
    Bytes iv3 = iv;
    iv3[15] = static_cast<std::uint8_t>(iv3[15] + 2);
    ASSERT_EQ(aes_init(third, kModeCtr, key.data(), 32, iv3.data(), 1), 0);
    Bytes c(12, 0);
    ASSERT_EQ(aes_transform(third, c.data(), c.data(), 12), 0);
    EXPECT_EQ(Bytes(b.begin() + 20, b.end()), c);
}

TEST(ModeLayer, LengthRulesAndBadMode) {
    const Bytes key(16, 1), iv(16, 2);
    for (std::int32_t mode = 0; mode <= 4; ++mode) {
        AesContext ctx;
        ASSERT_EQ(aes_init(ctx, mode, key.data(), 16, iv.data(), 1), 0);
        Bytes in(31, 0xAB), out(31, 0xCD);
        EXPECT_EQ(aes_transform(ctx, out.data(), in.data(), 0), 0);
        EXPECT_EQ(out, Bytes(31, 0xCD)) << "a length of 0 writes nothing";
        const std::int32_t want = mode <= 1 ? BAD_LENGTH_ERROR : 0;
        for (std::size_t len : {1u, 15u, 17u, 31u}) {
            std::uint8_t chain[16];
            std::memcpy(chain, ctx.chain, 16);
            EXPECT_EQ(aes_transform(ctx, out.data(), in.data(), len), want) << "mode " << mode << " len " << len;
            if (want != 0) {
                EXPECT_EQ(out, Bytes(31, 0xCD)) << "nothing written on a length error";
                EXPECT_EQ(0, std::memcmp(chain, ctx.chain, 16)) << "register untouched";
            }
        }
    }
    auto ctx = Toy<8>::make(kModeEcb, {}, 1);
    ctx.mode = 5;
    std::uint8_t b[8] = {};
    EXPECT_EQ(mode_transform<Toy<8>>(ctx, b, b, 8), BAD_MODE_ERROR);
}

// CBC and CFB decryption of long runs in place, on the toy with 8-byte blocks,
// against a block-at-a-time reference written out here.
TEST(ModeLayer, RunsInPlaceMatchTheDefinitions) {
    using T = Toy<8>;
    const Bytes iv = qvtest::from_hex("0102030405060708");
    Bytes plain(8 * 40);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 31 + 1);
    auto E = [](const std::uint8_t* x, std::uint8_t* y) { T::Context c{}; c.k = 9; T::encrypt_blocks(c, x, y, 1); };
    for (std::int32_t mode : {kModeCbc, kModeCfb}) {
        // Reference encryption by the definitions.
        Bytes cipher(plain.size()), r = iv;
        for (std::size_t i = 0; i < plain.size(); i += 8) {
            std::uint8_t t[8], k[8];
            if (mode == kModeCbc) {
                for (int j = 0; j < 8; ++j) t[j] = static_cast<std::uint8_t>(plain[i + j] ^ r[j]);
                E(t, &cipher[i]);
            } else {
                E(r.data(), k);
                for (int j = 0; j < 8; ++j) cipher[i + j] = static_cast<std::uint8_t>(plain[i + j] ^ k[j]);
            }
            r.assign(cipher.begin() + static_cast<std::ptrdiff_t>(i), cipher.begin() + static_cast<std::ptrdiff_t>(i + 8));
        }
        auto enc = T::make(mode, iv, 1, 9), dec = T::make(mode, iv, 0, 9);
        Bytes data = plain;
        ASSERT_EQ(mode_transform<T>(enc, data.data(), data.data(), data.size()), 0);
        EXPECT_EQ(data, cipher) << "mode " << mode;
        ASSERT_EQ(mode_transform<T>(dec, data.data(), data.data(), data.size()), 0);
        EXPECT_EQ(data, plain) << "mode " << mode;
        EXPECT_EQ(Bytes(dec.chain, dec.chain + 8), Bytes(cipher.end() - 8, cipher.end()));
    }
}

TEST(ModeLayer, DecryptScheduleOnlyForEcbAndCbcDecryption) {
    for (std::int32_t mode = 0; mode <= 4; ++mode) {
        EXPECT_FALSE(mode_wants_decrypt_schedule(mode, 1));
        EXPECT_EQ(mode_wants_decrypt_schedule(mode, 0), mode <= 1) << mode;
    }
}

}  // namespace
