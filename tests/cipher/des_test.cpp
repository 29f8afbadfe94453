// DES and Triple DES: the engine on the published validation vectors, the
// weak-key table and the key checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/des.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using quelvor::des_block;
using quelvor::des_key_schedule;

// Big-endian: bytes 01 23 45 67 become 0x01234567. Each shifted byte is widened to 32 unsigned
// bits first, since a byte of 0x80 or more shifted by 24 would not fit a signed int. The vector
// must hold at least 8 bytes.
void load_block(std::uint32_t w[2], const Bytes& b) {
    w[0] = std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    w[1] = std::uint32_t{b[4]} << 24 | std::uint32_t{b[5]} << 16 | std::uint32_t{b[6]} << 8 | b[7];
}

// The inverse of load_block. The shift runs 24, 16, 8, 0 as i goes from 0 to 3, and the cast keeps
// only the low byte.
Bytes store_block(const std::uint32_t w[2]) {
    Bytes b(8);
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<std::uint8_t>(w[0] >> (24 - 8 * i));
        b[4 + i] = static_cast<std::uint8_t>(w[1] >> (24 - 8 * i));
    }
    return b;
}

// The reference for the Triple DES and counter tests below. The direction goes into the key
// schedule alone; des_block runs the same way for both.
Bytes des_once(const Bytes& key, const Bytes& in, bool encrypt) {
    std::uint32_t rk[32], w[2];
    des_key_schedule(rk, key.data(), encrypt);
    load_block(w, in);
    des_block(w, rk);
    return store_block(w);
}

TEST(DesEngine, PublishedVectorsBothWays) {
    const auto records = qvtest::load_vec("cipher/des.vec");
    // The exact count stops the test here if records are missing, instead of letting a shorter
    // loop pass.
    ASSERT_EQ(records.size(), 64u + 19u);
    for (const auto& r : records) {
        const Bytes key = r.bytes("Key"), in = r.bytes("In"), out = r.bytes("Out");
        EXPECT_EQ(qvtest::to_hex(des_once(key, in, true)), qvtest::to_hex(out)) << r.where();
        // Decryption starts from the published ciphertext, so an error that cancels out between
        // the two directions is still caught.
        EXPECT_EQ(qvtest::to_hex(des_once(key, out, false)), qvtest::to_hex(in)) << r.where();
    }
}

TEST(DesEngine, ParityBitsAreIgnored) {
    const Bytes key = qvtest::from_hex("7CA110454A1A6E57"), in = qvtest::from_hex("01A1D6D039776742");
    Bytes flipped = key;
    // DES uses the upper seven bits of each key byte. Flipping the lowest one, 7C to 7D for the
    // first byte, must leave the result the same.
    for (auto& b : flipped) b ^= 1;
    EXPECT_EQ(des_once(flipped, in, true), des_once(key, in, true));
}

// Encrypt, decrypt, encrypt under one key cancels down to a single encryption, and the reverse
// chain to a single decryption. This ties tdea_block to the vectors checked for single DES.
TEST(TdeaEngine, EqualKeysAreSingleDes) {
    for (const auto& r : qvtest::load_vec("cipher/des.vec")) {
        const Bytes key = r.bytes("Key"), in = r.bytes("In");
        Bytes k3;
        for (int i = 0; i < 3; ++i) k3.insert(k3.end(), key.begin(), key.end());
        for (bool encrypt : {true, false}) {
            std::uint32_t rk[3][32], w[2];
            quelvor::tdea_key_schedule(rk, k3.data(), encrypt);
            load_block(w, in);
            quelvor::tdea_block(w, rk);
            EXPECT_EQ(store_block(w), des_once(key, in, encrypt)) << r.where() << " encrypt " << encrypt;
        }
    }
}

TEST(TdeaEngine, ThreeKeysAreEncryptDecryptEncrypt) {
    const Bytes key = qvtest::from_hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    const Bytes k1(key.begin(), key.begin() + 8), k2(key.begin() + 8, key.begin() + 16), k3(key.begin() + 16, key.end());
    const Bytes in = qvtest::from_hex("5468652071756663");
    // Read from the inside out: encrypt with k1, decrypt with k2, encrypt with k3. The three keys
    // differ, so a swapped order or a wrong direction in the middle changes the result.
    const Bytes want = des_once(k3, des_once(k2, des_once(k1, in, true), false), true);
    std::uint32_t rk[3][32], w[2];
    quelvor::tdea_key_schedule(rk, key.data(), true);
    load_block(w, in);
    quelvor::tdea_block(w, rk);
    EXPECT_EQ(store_block(w), want);
    // w still holds the ciphertext. Only the schedule is rebuilt for the other direction, and the
    // same tdea_block has to lead back to in.
    quelvor::tdea_key_schedule(rk, key.data(), false);
    quelvor::tdea_block(w, rk);
    EXPECT_EQ(store_block(w), in);
}

TEST(TdeaEngine, SelfTestPasses) { EXPECT_EQ(quelvor::tdea_self_test(), 0); }

// The whole 8-byte register is one big-endian counter: the carry crosses from
// the second 32-bit half into the first.
TEST(DesModes, CounterCarriesAcrossTheHalves) {
    // The second half of the IV is all ones, so the very first increment has to carry.
    const Bytes key = qvtest::from_hex("0123456789ABCDEF"), iv = qvtest::from_hex("00000000FFFFFFFF");
    quelvor::DesContext ctx;
    ASSERT_EQ(quelvor::des_init(ctx, 4, key.data(), 8, 1, iv.data()), 0);
    // Counter mode XORs the keystream into the data, so zero input makes the output the keystream
    // itself.
    Bytes stream(16, 0);
    ASSERT_EQ(quelvor::des_transform(ctx, stream.data(), stream.data(), 16), 0);
    // The IV is encrypted as it stands, so the increment comes after the block is used and not
    // before.
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 8), des_once(key, iv, true));
    // 00000000 FFFFFFFF plus one is 00000001 00000000. Without the carry this block would be the
    // encryption of all zeros.
    EXPECT_EQ(Bytes(stream.begin() + 8, stream.end()), des_once(key, qvtest::from_hex("0000000100000000"), true));
    // Two blocks advance the register twice, leaving it at the next unused counter value.
    EXPECT_EQ(qvtest::to_hex(ctx.chain, 8, true), "0000000100000001");
    // All FF wraps to all 00.
    const Bytes ones = qvtest::from_hex("FFFFFFFFFFFFFFFF");
    // Direction 0 must count upwards as well. Only the register matters here, so whatever stream
    // holds is fine as input.
    ASSERT_EQ(quelvor::des_init(ctx, 4, key.data(), 8, 0, ones.data()), 0);
    ASSERT_EQ(quelvor::des_transform(ctx, stream.data(), stream.data(), 8), 0);
    EXPECT_EQ(qvtest::to_hex(ctx.chain, 8, true), "0000000000000000");
    quelvor::des_wipe(&ctx);
    // A null pointer has to be accepted.
    quelvor::des_wipe(nullptr);
}

TEST(DesModes, InitErrors) {
    const Bytes key(24, 0x11), iv(8, 0x22);
    quelvor::DesContext d;
    quelvor::TdeaContext t;
    EXPECT_EQ(quelvor::des_init(d, 0, nullptr, 8, 1, nullptr), BAD_KEY_ERROR);
    // des_init takes 8 bytes only. The longer keys belong to tdea_init, which has no length
    // argument and so relies on the caller to pass 24 bytes.
    EXPECT_EQ(quelvor::des_init(d, 0, key.data(), 16, 1, nullptr), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(quelvor::des_init(d, 1, key.data(), 8, 1, nullptr), BAD_IV_ERROR);
    // Mode 5 is unknown, but without an IV the missing IV is reported first; the next call
    // supplies one and gets the mode error. Callers see key, then IV, then mode.
    EXPECT_EQ(quelvor::des_init(d, 5, key.data(), 8, 1, nullptr), BAD_IV_ERROR);
    EXPECT_EQ(quelvor::des_init(d, 5, key.data(), 8, 1, iv.data()), BAD_MODE_ERROR);
    EXPECT_EQ(quelvor::des_init(d, 0, key.data(), 8, 1, nullptr), 0);  // ECB needs no IV
    EXPECT_EQ(quelvor::tdea_init(t, 0, nullptr, 1, nullptr), BAD_KEY_ERROR);
    EXPECT_EQ(quelvor::tdea_init(t, 4, key.data(), 1, nullptr), BAD_IV_ERROR);
    // Modes below zero must be refused like those above the range.
    EXPECT_EQ(quelvor::tdea_init(t, -1, key.data(), 1, iv.data()), BAD_MODE_ERROR);
    EXPECT_EQ(quelvor::tdea_init(t, 3, key.data(), 0, iv.data()), 0);
}

// ---- Through the exports ----

TEST(DesFamily, PublishedVectorsThroughDesBytes) {
    for (const auto& r : qvtest::load_vec("cipher/des.vec")) {
        const Bytes key = r.bytes("Key"), in = r.bytes("In"), out = r.bytes("Out");
        Bytes got(8);
        ASSERT_EQ(DES_Bytes(got.data(), in.data(), 8, key.data(), 1), 0);
        EXPECT_EQ(got, out) << r.where();
        // In place, with the ciphertext just produced as input.
        ASSERT_EQ(DES_Bytes(got.data(), got.data(), 8, key.data(), 0), 0);
        EXPECT_EQ(got, in) << r.where();
        // Triple DES with K1 = K2 = K3 is the same cipher.
        Bytes k3;
        for (int i = 0; i < 3; ++i) k3.insert(k3.end(), key.begin(), key.end());
        ASSERT_EQ(TDEA_Bytes(got.data(), in.data(), 8, k3.data(), 1), 0);
        EXPECT_EQ(got, out) << r.where();
    }
}

TEST(TdeaFamily, ThreeKeyCbcVector) {
    // Computed with the system's openssl (des-ede3-cbc), as in the power-up test.
    const Bytes key = qvtest::from_hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    const Bytes iv = qvtest::from_hex("1234567890ABCDEF");
    const std::string text = "This some sampe content.";
    Bytes plain(text.begin(), text.end());
    // The text is 24 bytes, already a multiple of 8, so the padding is a whole extra block of
    // eights. It is added by hand because the call gets and returns the same 32 bytes.
    plain.insert(plain.end(), 8, 8);
    Bytes got(32);
    ASSERT_EQ(TDEA_BytesMode(got.data(), plain.data(), 32, key.data(), 1, "CBC", iv.data()), 0);
    EXPECT_EQ(qvtest::to_hex(got), "5f1f1adc60d55420d5319f497fa21b3c2dc4e84d5b2f84f8a1c8e94315e5a88a");
    // The mode name is in lower case here and in upper case above; both must select CBC.
    ASSERT_EQ(TDEA_BytesMode(got.data(), got.data(), 32, key.data(), 0, "cbc", iv.data()), 0);
    EXPECT_EQ(got, plain);
}

TEST(TdeaFamily, CounterCarriesAcrossTheHalves) {
    const Bytes key = qvtest::from_hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    const Bytes iv = qvtest::from_hex("00000000FFFFFFFF"), next = qvtest::from_hex("0000000100000000");
    Bytes stream(16, 0), block(8);
    ASSERT_EQ(TDEA_BytesMode(stream.data(), stream.data(), 16, key.data(), 1, "CTR", iv.data()), 0);
    // Encrypting the carried counter value as a single ECB block gives what the second keystream
    // block has to be.
    ASSERT_EQ(TDEA_Bytes(block.data(), next.data(), 8, key.data(), 1), 0);
    EXPECT_EQ(Bytes(stream.begin() + 8, stream.end()), block);
}

// All six have correct parity. The first four are weak keys, the last two are semi-weak ones.
const char* const kWeakSample[] = {"0101010101010101", "FEFEFEFEFEFEFEFE", "E0E0E0E0F1F1F1F1",
                                   "1F1F1F1F0E0E0E0E", "01FE01FE01FE01FE", "FEE0FEE0FEF1FEF1"};

// The key length is not stored, as it follows from the number of digits: 16, 32 or 48 digits are
// 8, 16 or 24 bytes.
struct CheckCase {
    const char* hex;  // the key as hex digits (also given to DES_CheckKeyHex)
    int32_t expect;
};

// Each 8-byte part of a longer key is judged on its own, with parity bits ignored, and one weak
// part is enough to reject the key. The rows put the weak part first, second and last. Equal parts
// pass, although they reduce Triple DES to fewer keys.
const CheckCase kCheckCases[] = {
    {"0101010101010101", WEAK_KEY_ERROR},
    {"0001010101010101", WEAK_KEY_ERROR},  // wrong parity in the first byte
    {"0000000000000000", WEAK_KEY_ERROR},  // 0101... with every parity bit wrong
    {"FFFFFFFFFFFFFFFF", WEAK_KEY_ERROR},
    {"1E1E1E1E0F0F0F0F", WEAK_KEY_ERROR},
    {"E001E001F101F101", WEAK_KEY_ERROR},
    {"0123456789ABCDEF", 0},
    {"0101010101010102", 0},  // one key bit away from a weak key
    {"01FE01FE01FE01FF", WEAK_KEY_ERROR},  // only a parity bit away
    {"0123456789ABCDEF23456789ABCDEF01", 0},
    {"0123456789ABCDEF0123456789ABCDEF", 0},  // equal parts are not reported
    {"0123456789ABCDEFFEFEFEFEFEFEFEFE", WEAK_KEY_ERROR},
    {"0123456789ABCDEF23456789ABCDEF01FEFEFEFEFEFEFEFE", WEAK_KEY_ERROR},
    {"1F011F010E010E010123456789ABCDEF23456789ABCDEF01", WEAK_KEY_ERROR},
    {"0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", 0},
    {"0123456789ABCDEF0123", BAD_KEY_LEN_ERROR},          // 10 bytes
    {"0123456789ABCDEF01234567", BAD_KEY_LEN_ERROR},      // 12 bytes
    {"01010101010101", BAD_KEY_LEN_ERROR},                // 7 bytes
    {"", BAD_KEY_LEN_ERROR},
};

TEST(DesCheckKey, BytesAndHexAgreeOnEveryCase) {
    for (const CheckCase& c : kCheckCases) {
        const Bytes key = qvtest::from_hex(c.hex);
        Bytes padded = key;
        padded.push_back(0);  // never an empty vector's data()
        // The length passed is that of key, not of padded, so a 10-byte key stays a 10-byte key.
        EXPECT_EQ(DES_CheckKey(padded.data(), static_cast<int32_t>(key.size())), c.expect) << c.hex;
        EXPECT_EQ(DES_CheckKeyHex(c.hex), c.expect) << c.hex;
        std::string lower = c.hex;
        // std::tolower is undefined for negative values other than EOF, hence the step through
        // unsigned char.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(DES_CheckKeyHex(lower.c_str()), c.expect) << lower;
    }
    for (const char* weak : kWeakSample) EXPECT_EQ(DES_CheckKeyHex(weak), WEAK_KEY_ERROR) << weak;
}

TEST(DesCheckKey, ArgumentErrors) {
    const std::uint8_t key[24] = {};
    // The length is valid here, so the null pointer is what gets reported.
    EXPECT_EQ(DES_CheckKey(nullptr, 8), NULL_ERROR);
    EXPECT_EQ(DES_CheckKey(nullptr, 5), BAD_KEY_LEN_ERROR);  // the length is looked at first
    // Values on both sides of 8, 16 and 24, plus zero and a negative one. 25 and 32 exceed the
    // 24-byte array, so the length has to be refused before the key is read.
    for (int32_t n : {-8, 0, 7, 9, 15, 17, 23, 25, 32}) EXPECT_EQ(DES_CheckKey(key, n), BAD_KEY_LEN_ERROR) << n;
    EXPECT_EQ(DES_CheckKeyHex(nullptr), NULL_ERROR);
    // 25 bytes of hex, even though its parts would be checked fine.
    EXPECT_EQ(DES_CheckKeyHex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF012345"), BAD_KEY_LEN_ERROR);
    // 16 characters, the right number, but X is no hex digit. Text that does not decode gets the
    // length error here, whereas the BLF_ functions answer it with BAD_KEY_ERROR.
    EXPECT_EQ(DES_CheckKeyHex("0123456789ABCDEX"), BAD_KEY_LEN_ERROR);  // does not decode
    EXPECT_EQ(DES_CheckKeyHex("0123456789ABCDE"), BAD_KEY_LEN_ERROR);   // odd
    // Leading blanks are not skipped.
    EXPECT_EQ(DES_CheckKeyHex(" 0123456789ABCDEF"), BAD_KEY_LEN_ERROR);
}

}  // namespace
