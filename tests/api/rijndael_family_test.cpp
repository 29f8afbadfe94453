// The AES_ family through its exports: published answers, the whole-block
// rule, every error in its order from one table, the file format in units of
// the key length, the combinations it refuses, and the ECB side door.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    // Seed 1 gives 7, 20, 33 and so on. Because 13 is odd, the values repeat only after 256
    // positions, so neighbouring blocks differ and a swapped or repeated block would show. Another
    // seed shifts all bytes by the same amount.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed * 7 + i * 13);
    return b;
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The records read below are asked for a key and a cipher text; this one plaintext block goes with
// all of them.
const Bytes kFipsPlain = qvtest::from_hex("00112233445566778899aabbccddeeff");

TEST(AesVariable, PublishedAnswersAndTheWholeBlockRule) {
    for (const auto& r : qvtest::load_vec("cipher/fips197.vec")) {
        const Bytes key = r.bytes("Key");
        Bytes out(16);
        // The export takes the key length in bits, and the last argument selects encryption with 1
        // and decryption with 0.
        ASSERT_EQ(AES_Bytes(out.data(), kFipsPlain.data(), 16, key.data(), static_cast<int32_t>(key.size() * 8), 128, 1), 0);
        EXPECT_EQ(out, r.bytes("Cipher")) << r.where();
        // One block is 32 digits, and the 33rd character is for the terminator.
        std::string text(33, 'x');
        ASSERT_EQ(AES_Hex(text.data(), qvtest::to_hex(r.bytes("Cipher")).c_str(), qvtest::to_hex(key).c_str(),
                          static_cast<int32_t>(key.size() * 8), 128, 0), 0);
        EXPECT_EQ(text.c_str(), qvtest::to_hex(kFipsPlain, true));
    }
    // 40 bytes with a 256-bit block: 32 transformed, 8 not written.
    const Bytes key = pattern(16, 1), data = pattern(40, 2);
    Bytes out(40, 0xEE), first(32);
    ASSERT_EQ(AES_Bytes(out.data(), data.data(), 40, key.data(), 128, 256, 1), 0);
    // A second call with exactly 32 bytes supplies the expected value, showing that the 8 bytes of
    // tail have no influence on the block before them.
    ASSERT_EQ(AES_Bytes(first.data(), data.data(), 32, key.data(), 128, 256, 1), 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), first);
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), Bytes(8, 0xEE));
    // The hex forms write the tail back unchanged.
    std::string text(81, 'x');
    const Bytes iv = pattern(32, 3);
    ASSERT_EQ(AES_HexMode(text.data(), qvtest::to_hex(data).c_str(), qvtest::to_hex(key).c_str(), 128, 256, 1, "CBC",
                          qvtest::to_hex(iv).c_str()), 0);
    // The first 64 characters are the 32 transformed bytes, so the rest is the 8-byte tail as 16
    // digits.
    EXPECT_EQ(std::string(text.c_str()).substr(64), qvtest::to_hex(Bytes(data.begin() + 32, data.end()), true));
    // Streaming: CBC chained across Updates, the tail of each left alone.
    const int32_t h = AES_Init(key.data(), 128, 192, 1, "CBC", iv.data());
    ASSERT_NE(h, 0);
    const Bytes original = pattern(48, 4);
    Bytes a = original, b = a;
    // The one-shot call over both blocks, done in place, is the reference for the two Updates that
    // follow.
    ASSERT_EQ(AES_BytesMode(a.data(), a.data(), 48, key.data(), 128, 192, 1, "CBC", iv.data()), 0);
    ASSERT_EQ(AES_Update(h, b.data(), 30), 0);  // one block and 6 bytes left alone
    EXPECT_EQ(Bytes(b.begin() + 24, b.begin() + 30), Bytes(original.begin() + 24, original.begin() + 30));
    // The second Update starts at byte 24 and not at 30. The context does not hold back the 6
    // leftover bytes of the first call, so the caller has to pass them again as the start of the
    // next block. Equality with the one-shot result shows that the chain ran on from the first
    // block.
    ASSERT_EQ(AES_Update(h, b.data() + 24, 24), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(AES_Final(h), 0);
}

// A stream opened from hex texts gives what the one-shot call gives with the
// same bytes: in CBC the IV text is the chain's start (with the IV length of
// each block size), in ECB an IV text given anyway changes nothing.
TEST(AesVariable, InitHexStreamsMatchBytesMode) {
    struct Case {
        int32_t key_bits, block_bits;
        const char* mode;
    } const cases[] = {
        {128, 128, "CBC"}, {256, 128, "CBC"}, {128, 256, "CBC"}, {192, 256, "CBC"}, {256, 192, "CBC"},
        {128, 128, "ECB"}, {256, 256, "ECB"},
    };
    for (const Case& c : cases) {
        for (uint32_t encrypt : {1u, 0u}) {
            SCOPED_TRACE(std::to_string(c.key_bits) + "-bit key, " + std::to_string(c.block_bits) + "-bit block, " +
                         c.mode + (encrypt ? " encrypt" : " decrypt"));
            const std::size_t block = static_cast<std::size_t>(c.block_bits) / 8;
            // The IV is as long as the block, not a fixed 16 bytes: 24 bytes for a 192-bit block
            // and 32 for a 256-bit one.
            const Bytes key = pattern(static_cast<std::size_t>(c.key_bits) / 8, 11), iv = pattern(block, 12);
            // Four whole blocks leave no tail, and these calls handle no padding, so the same
            // bytes serve as input for decryption too.
            const Bytes data = pattern(4 * block, 13);
            Bytes want(data.size());
            // The byte interface receives the IV in the ECB cases as well, so both sides are given
            // the same arguments.
            ASSERT_EQ(AES_BytesMode(want.data(), data.data(), static_cast<int32_t>(data.size()), key.data(), c.key_bits,
                                    c.block_bits, encrypt, c.mode, iv.data()),
                      0);
            const int32_t h = AES_InitHex(qvtest::to_hex(key).c_str(), c.key_bits, c.block_bits, encrypt, c.mode,
                                          qvtest::to_hex(iv).c_str());
            // Init reports failure by returning 0; the reason has to be fetched separately, so it
            // is added to the message.
            ASSERT_NE(h, 0) << AES_InitError();
            // One block through Update, the rest through UpdateHex: the chain
            // runs on across both.
            Bytes got = data;
            ASSERT_EQ(AES_Update(h, got.data(), static_cast<int32_t>(block)), 0);
            std::string rest = qvtest::to_hex(got.data() + block, got.size() - block);
            // UpdateHex works in place: the text is replaced by digits of the same length, which
            // are then decoded and put back behind the first block.
            ASSERT_EQ(AES_UpdateHex(h, rest.data()), 0);
            const Bytes tail = qvtest::from_hex(rest);
            std::copy(tail.begin(), tail.end(), got.begin() + static_cast<std::ptrdiff_t>(block));
            EXPECT_EQ(got, want);
            EXPECT_EQ(AES_Final(h), 0);
        }
    }
}

// AES_Ecb on a context opened for CBC decryption encrypts with its key and
// leaves the chain, so a following Update continues as if nothing happened.
TEST(AesVariable, EcbUsesTheKeyAndLeavesTheChain) {
    // The sizes follow from the 192-bit block: a 24-byte IV and 72 bytes, or three blocks, of
    // data.
    const Bytes key = pattern(32, 5), iv = pattern(24, 6), plain = pattern(72, 7);
    Bytes cipher = plain;
    ASSERT_EQ(AES_BytesMode(cipher.data(), cipher.data(), 72, key.data(), 256, 192, 1, "CBC", iv.data()), 0);
    const int32_t h = AES_Init(key.data(), 256, 192, 0, "CBC", iv.data());
    Bytes data = cipher;
    // After this first block the CBC chain holds the first cipher block, which the next block
    // needs for its decryption.
    ASSERT_EQ(AES_Update(h, data.data(), 24), 0);
    Bytes block = pattern(24, 8), want = block;
    // The direction is an argument of its own here, so a context opened with 0 for decryption can
    // still encrypt.
    ASSERT_EQ(AES_Ecb(h, block.data(), 24, 1), 0);
    ASSERT_EQ(AES_Bytes(want.data(), want.data(), 24, key.data(), 256, 192, 1), 0);
    EXPECT_EQ(block, want);
    std::string text = qvtest::to_hex(block, true);
    // Direction 0 undoes the encryption above, in place in the text, so the original 24-byte
    // pattern must come back.
    ASSERT_EQ(AES_EcbHex(h, text.data(), 0), 0);
    EXPECT_EQ(text, qvtest::to_hex(pattern(24, 8), true));
    // If either ECB call had changed the chain, the first of these two blocks would be combined
    // with the wrong value and differ from plain.
    ASSERT_EQ(AES_Update(h, data.data() + 24, 48), 0);
    EXPECT_EQ(data, plain);
    EXPECT_EQ(AES_Final(h), 0);
    EXPECT_EQ(AES_Ecb(h, block.data(), 24, 1), INVALID_HANDLE_ERROR);
}

TEST(AesVariable, ErrorsInTheirOrder) {
    const Bytes key = pattern(32, 1), iv = pattern(32, 2), data = pattern(32, 3);
    // Keys and IVs are cut to 16 bytes here, the right length for 128 bits. Rows that need a wrong
    // length shorten the text or claim a different number of bits.
    const std::string kh = qvtest::to_hex(Bytes(key.begin(), key.begin() + 16)), ivh = qvtest::to_hex(Bytes(iv.begin(), iv.begin() + 16));
    const std::string in_hex = std::string(64, 'a');
    Bytes out(32, 0xEE);
    std::string text;
    // The helper refills text before the call, which lets the loop check that a refused HexMode
    // wrote nothing into it. The direction is fixed at 1.
    auto hexm = [&](const char* in, const char* k, int32_t kb, int32_t bb, const char* mode, const char* v) {
        text.assign(80, 'x');
        return AES_HexMode(text.data(), in, k, kb, bb, 1, mode, v);
    };
    const int32_t h = AES_Init(key.data(), 128, 128, 1, "ECB", nullptr);
    ASSERT_NE(h, 0);
    std::string odd = "ABC", good = std::string(32, 'A');
    int32_t live = h;  // the open context; every failed Init below ends it and a new one is opened
    struct Row {
        const char* what;
        std::function<int32_t()> call;
        int32_t want;
    };
    // The lambdas capture by reference and run later in the loop, so the Update and Ecb rows use
    // whatever handle live holds then. Several HexMode rows carry more than one fault to fix the
    // order: with input A and key zz both bad, the mode is reported first, then the IV, then the
    // key, and the text after those. CFB without an IV gives the IV error, and with one the mode
    // error. The Init rows return -1 if a handle is unexpectedly opened.
    const Row rows[] = {
        {"Bytes null output", [&] { return AES_Bytes(nullptr, data.data(), 16, key.data(), 128, 128, 1); }, NULL_ERROR},
        {"BytesMode null mode", [&] { return AES_BytesMode(out.data(), data.data(), 16, key.data(), 128, 128, 1, nullptr, iv.data()); }, NULL_ERROR},
        {"Bytes negative length", [&] { return AES_Bytes(out.data(), data.data(), -16, key.data(), 128, 128, 1); }, BAD_PARAM_ERROR},
        {"Bytes block of 160 bits", [&] { return AES_Bytes(out.data(), data.data(), 16, key.data(), 128, 160, 1); }, BAD_BLK_LEN_ERROR},
        {"Bytes key of 100 bits", [&] { return AES_Bytes(out.data(), data.data(), 16, key.data(), 100, 128, 1); }, BAD_KEY_LEN_ERROR},
        {"Bytes key of 129 bits", [&] { return AES_Bytes(out.data(), data.data(), 16, key.data(), 129, 128, 1); }, BAD_KEY_LEN_ERROR},
        {"BytesMode CFB with IV", [&] { return AES_BytesMode(out.data(), data.data(), 16, key.data(), 128, 128, 1, "CFB", iv.data()); }, BAD_MODE_ERROR},
        {"BytesMode CFB without IV", [&] { return AES_BytesMode(out.data(), data.data(), 16, key.data(), 128, 128, 1, "CFB", nullptr); }, BAD_IV_ERROR},
        {"BytesMode CBC without IV", [&] { return AES_BytesMode(out.data(), data.data(), 16, key.data(), 128, 128, 1, "CBC", nullptr); }, BAD_IV_ERROR},

        {"HexMode null output", [&] { return AES_HexMode(nullptr, in_hex.c_str(), kh.c_str(), 128, 128, 1, "ECB", nullptr); }, BAD_PARAM_ERROR},
        {"HexMode empty key", [&] { return hexm(in_hex.c_str(), "", 128, 128, "ECB", nullptr); }, BAD_PARAM_ERROR},
        {"HexMode unknown mode", [&] { return hexm("A", "zz", 128, 128, "XYZ", nullptr); }, BAD_MODE_ERROR},
        {"HexMode CBC IV of 15 bytes", [&] { return hexm("A", "zz", 128, 128, "CBC", ivh.substr(2).c_str()); }, BAD_IV_ERROR},
        {"HexMode CBC IV of 16 bytes for a 192-bit block", [&] { return hexm("A", "zz", 128, 192, "CBC", ivh.c_str()); }, BAD_IV_ERROR},
        {"HexMode key decodes to nothing", [&] { return hexm("A", "zz", 128, 128, "CBC", ivh.c_str()); }, BAD_KEY_LEN_ERROR},
        {"HexMode key of the wrong length", [&] { return hexm("A", kh.c_str(), 192, 128, "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"HexMode 30 digits", [&] { return hexm(std::string(30, 'A').c_str(), kh.c_str(), 128, 128, "ECB", nullptr); }, TOO_SHORT_ERROR},
        {"HexMode 33 digits", [&] { return hexm(std::string(33, 'A').c_str(), kh.c_str(), 128, 128, "ECB", nullptr); }, BAD_FORMAT_ERROR},
        {"HexMode not hex", [&] { return hexm(std::string(32, 'x').c_str(), kh.c_str(), 128, 128, "ECB", nullptr); }, BAD_FORMAT_ERROR},
        {"HexMode OFB", [&] { return hexm(in_hex.c_str(), kh.c_str(), 128, 128, "OFB", ivh.c_str()); }, BAD_MODE_ERROR},
        {"HexMode block of 160 bits", [&] { return hexm(in_hex.c_str(), kh.c_str(), 128, 160, "ECB", nullptr); }, BAD_BLK_LEN_ERROR},

        {"Init null key", [&] { return AES_Init(nullptr, 128, 128, 1, "ECB", nullptr) == 0 ? AES_InitError() : -1; }, BAD_KEY_ERROR},
        {"Init unknown mode", [&] { return AES_Init(key.data(), 128, 128, 1, "XYZ", nullptr) == 0 ? AES_InitError() : -1; }, BAD_MODE_ERROR},
        {"Init CTR without IV", [&] { return AES_Init(key.data(), 128, 128, 1, "CTR", nullptr) == 0 ? AES_InitError() : -1; }, BAD_IV_ERROR},
        {"Init CTR with IV", [&] { return AES_Init(key.data(), 128, 128, 1, "CTR", iv.data()) == 0 ? AES_InitError() : -1; }, BAD_MODE_ERROR},
        {"Init block of 64 bits", [&] { return AES_Init(key.data(), 128, 64, 1, "ECB", nullptr) == 0 ? AES_InitError() : -1; }, BAD_BLK_LEN_ERROR},
        {"InitHex null mode", [&] { return AES_InitHex(kh.c_str(), 128, 128, 1, nullptr, nullptr) == 0 ? AES_InitError() : -1; }, BAD_MODE_ERROR},
        {"InitHex IV missing", [&] { return AES_InitHex(kh.c_str(), 128, 128, 1, "CBC", "") == 0 ? AES_InitError() : -1; }, BAD_IV_ERROR},
        {"InitHex key not hex", [&] { return AES_InitHex("zz", 128, 128, 1, "ECB", nullptr) == 0 ? AES_InitError() : -1; }, BAD_KEY_ERROR},
        {"InitHex key too short", [&] { return AES_InitHex(kh.c_str(), 256, 128, 1, "ECB", nullptr) == 0 ? AES_InitError() : -1; }, BAD_KEY_LEN_ERROR},

        {"Update null data", [&] { return AES_Update(live, nullptr, 16); }, NULL_ERROR},
        {"Update negative length", [&] { return AES_Update(live, out.data(), -1); }, BAD_PARAM_ERROR},
        {"UpdateHex null text", [&] { return AES_UpdateHex(live, nullptr); }, NULL_ERROR},
        {"UpdateHex odd text", [&] { return AES_UpdateHex(live, odd.data()); }, BAD_FORMAT_ERROR},
        {"Ecb null data", [&] { return AES_Ecb(live, nullptr, 16, 1); }, NULL_ERROR},
        {"Ecb negative length", [&] { return AES_Ecb(live, out.data(), -1, 1); }, BAD_PARAM_ERROR},
        {"EcbHex null text", [&] { return AES_EcbHex(live, nullptr, 1); }, NULL_ERROR},
        {"EcbHex odd text", [&] { return AES_EcbHex(live, odd.data(), 1); }, BAD_FORMAT_ERROR},
        // This family checks the handle before it decodes the text.
        {"EcbHex odd text, bad handle", [&] { return AES_EcbHex(live + 1, odd.data(), 1); }, INVALID_HANDLE_ERROR},
        {"UpdateHex odd text, bad handle", [&] { return AES_UpdateHex(live + 1, odd.data()); }, INVALID_HANDLE_ERROR},
        {"Final of handle 0", [&] { return AES_Final(0); }, INVALID_HANDLE_ERROR},
    };
    for (const Row& r : rows) {
        out.assign(32, 0xEE);
        // Clearing the text marks the rows that do not use hexm. The check below skips them, since
        // an empty string has nothing to compare.
        text.clear();
        EXPECT_EQ(r.call(), r.want) << r.what;
        EXPECT_EQ(out, Bytes(32, 0xEE)) << r.what << " wrote to the output";
        if (!text.empty()) {
            EXPECT_EQ(text, std::string(80, 'x')) << r.what << " wrote text";
        }
        // rfind with position 0 tests for a prefix, so the row names are part of the logic. A row
        // that calls AES_Init or AES_InitHex must have a name starting with Init, or the context
        // it ended would not be reopened for the rows after it.
        if (std::string(r.what).rfind("Init", 0) == 0) {
            // A failed Init ended the context before it.
            EXPECT_EQ(AES_Update(live, out.data(), 0), INVALID_HANDLE_ERROR) << r.what;
            // The later Update and Ecb rows need an open context, otherwise they would get the
            // handle error and not the one they are about.
            live = AES_Init(key.data(), 128, 128, 1, "ECB", nullptr);
        }
    }
    // The refused hex calls were given this buffer to work on in place, so it must still hold its
    // digits.
    EXPECT_EQ(odd, "ABC");
    std::string empty;
    // data() of an empty std::string points to its terminator, so this is an empty text and not a
    // null pointer. It is a format error even with a good handle.
    EXPECT_EQ(AES_UpdateHex(live, empty.data()), BAD_FORMAT_ERROR);
    EXPECT_EQ(AES_UpdateHex(live + 1, good.data()), INVALID_HANDLE_ERROR);
    EXPECT_EQ(AES_Final(live), 0);
    // Final may succeed once for a handle; the second call finds it closed.
    EXPECT_EQ(AES_Final(live), INVALID_HANDLE_ERROR);
}

// The AES_ slot is its own: neither family's Init disturbs the other's context.
TEST(AesVariable, SlotApartFromTheFixedKeyFamilies) {
    const Bytes key(16, 1);
    // Both contexts are open at the same time from here on, with the same key and the same
    // settings.
    const int32_t fixed = AES128_Init(key.data(), 1, "ECB", nullptr);
    const int32_t var = AES_Init(key.data(), 128, 128, 1, "ECB", nullptr);
    Bytes block(16, 0);
    EXPECT_EQ(AES128_Update(fixed, block.data(), 16), 0);
    EXPECT_EQ(AES_Update(var, block.data(), 16), 0);
    EXPECT_EQ(AES128_Init(key.data(), 1, "CBC", nullptr), 0);  // fails, ends the fixed-key context only
    // The AES_ context must still work after the other family's failure, and the next line shows
    // that the failure is not reported through AES_InitError either.
    EXPECT_EQ(AES_Update(var, block.data(), 16), 0);
    EXPECT_EQ(AES_InitError(), 0);
    EXPECT_EQ(AES_Final(var), 0);
}

class AesVariableFile : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    // These names are built from dir, so dir has to stay declared before them: members are
    // initialised in the order of declaration. GoogleTest makes a new fixture object for each
    // test, so a test starts with names from its own directory object.
    std::string in = dir.file("in"), enc = dir.file("enc"), dec = dir.file("dec");
};

TEST_F(AesVariableFile, PaddedToTheKeyLength) {
    // A 10-byte file under a 256-bit key: one 32-byte unit, 22 bytes of 22.
    const Bytes key = pattern(32, 9), iv = pattern(16, 8);
    dir.write("in", "0123456789");
    ASSERT_EQ(AES_File(enc.c_str(), in.c_str(), key.data(), 256, 128, 1, "ECB", nullptr), 0);
    Bytes unit = bytes(qvtest::read_file(enc));
    ASSERT_EQ(unit.size(), 32u);
    // Decrypting with AES_Bytes goes round the file format and leaves the padding in place, so its
    // bytes can be compared directly.
    ASSERT_EQ(AES_Bytes(unit.data(), unit.data(), 32, key.data(), 256, 128, 0), 0);
    Bytes want = bytes("0123456789");
    // 32 - 10 = 22, so 22 bytes of value 22 are expected. Padding to the 16-byte block would have
    // given 6 bytes of 6.
    want.insert(want.end(), 22, 22);
    EXPECT_EQ(unit, want);
    ASSERT_EQ(AES_File(dec.c_str(), enc.c_str(), key.data(), 256, 128, 0, "ECB", nullptr), 0);
    EXPECT_EQ(qvtest::read_file(dec), "0123456789");
    // A 16-byte file under a 128-bit key: a second unit of sixteen 16s.
    dir.write("in", std::string(16, 'z'));
    // The mode is given in lower case and must give the same as the upper-case CBC used to decrypt
    // it below.
    ASSERT_EQ(AES_File(enc.c_str(), in.c_str(), key.data(), 128, 128, 1, "cbc", iv.data()), 0);
    unit = bytes(qvtest::read_file(enc));
    ASSERT_EQ(unit.size(), 32u);
    ASSERT_EQ(AES_BytesMode(unit.data(), unit.data(), 32, key.data(), 128, 128, 0, "CBC", iv.data()), 0);
    // The data fills the first unit exactly, so the padding needs a unit of its own.
    EXPECT_EQ(Bytes(unit.begin() + 16, unit.end()), Bytes(16, 16));
}

TEST_F(AesVariableFile, EveryAcceptedCombinationRoundTrips) {
    // In these pairs the key length is a multiple of the block length. In the last one a 32-byte
    // unit spans two 16-byte blocks.
    const struct {
        int32_t key_bits, block_bits;
    } combos[] = {{128, 128}, {192, 192}, {256, 256}, {256, 128}};
    for (const auto& c : combos) {
        const std::size_t u = static_cast<std::size_t>(c.key_bits / 8);
        // 32 bytes cover the largest block. With smaller blocks the calls use the front part of
        // it.
        const Bytes key = pattern(u, 3), iv = pattern(32, 4);
        for (const char* mode : {"ECB", "CBC", "CTR"}) {  // "CTR" is CBC by its first letter
            // The lengths sit around the edge of a unit, where the padding goes from one byte at u
            // - 1 to a whole unit at u. 5000 adds a file of many units.
            for (std::size_t n : {std::size_t{0}, std::size_t{1}, u - 1, u, u + 1, std::size_t{5000}}) {
                SCOPED_TRACE(std::to_string(c.key_bits) + "/" + std::to_string(c.block_bits) + " " + mode + " " +
                             std::to_string(n));
                const Bytes plain = pattern(n, static_cast<std::uint8_t>(n));
                dir.write("in", str(plain));
                ASSERT_EQ(AES_File(enc.c_str(), in.c_str(), key.data(), c.key_bits, c.block_bits, 1, mode, iv.data()), 0);
                Bytes e = bytes(qvtest::read_file(enc));
                // Integer division drops the part unit and one unit is added. For u = 32 a file of
                // 31 bytes gives 32, one of 32 bytes gives 64 and an empty one gives 32.
                EXPECT_EQ(e.size(), (n / u + 1) * u);
                if (std::string(mode) == "CTR") {
                    Bytes cbc = e;
                    // dec is borrowed for the CBC result here; the decryption below replaces its
                    // content.
                    ASSERT_EQ(AES_File(dec.c_str(), in.c_str(), key.data(), c.key_bits, c.block_bits, 1, "CBC", iv.data()), 0);
                    EXPECT_EQ(qvtest::read_file(dec), str(cbc));
                }
                // The file was encrypted through the byte interface and is decrypted through the
                // hex one, so the two must agree on key, IV and format.
                ASSERT_EQ(AES_FileHex(dec.c_str(), enc.c_str(), qvtest::to_hex(key).c_str(), c.key_bits, c.block_bits, 0,
                                      mode, qvtest::to_hex(iv).c_str()), 0);
                EXPECT_EQ(qvtest::read_file(dec), str(plain));
            }
        }
    }
}

// A key that is not a whole number of blocks would leave data unencrypted.
TEST_F(AesVariableFile, CombinationsThatWouldLeaveDataInTheClearAreRefused) {
    const Bytes key = pattern(32, 1), iv = pattern(32, 2);
    dir.write("in", std::string(100, 's'));
    // Together with the accepted pairs above these make up all nine pairings of 128, 192 and 256.
    // With a 192-bit key and a 128-bit block, a 24-byte unit would hold one 16-byte block and 8
    // bytes over; with 128 and 192 the 16-byte unit is smaller than a block.
    const struct {
        int32_t key_bits, block_bits;
    } combos[] = {{128, 192}, {128, 256}, {192, 128}, {192, 256}, {256, 192}};
    for (const auto& c : combos) {
        // Decryption is refused as well, so the rule does not depend on the direction.
        for (uint32_t encrypt : {1u, 0u}) {
            EXPECT_EQ(AES_File(enc.c_str(), in.c_str(), key.data(), c.key_bits, c.block_bits, encrypt, "CBC", iv.data()),
                      BAD_BLK_LEN_ERROR) << c.key_bits << "/" << c.block_bits;
            EXPECT_EQ(AES_FileHex(enc.c_str(), in.c_str(), qvtest::to_hex(key).c_str(), c.key_bits, c.block_bits,
                                  encrypt, "E", nullptr), BAD_BLK_LEN_ERROR) << c.key_bits << "/" << c.block_bits;
        }
    }
    // The output was not created, so the refusal comes before the output file is opened.
    EXPECT_FALSE(fs::exists(enc));
}

TEST_F(AesVariableFile, DecryptionOfBadInput) {
    const Bytes key = pattern(16, 5);
    // Encrypts one raw unit, without adding padding, so that a case can choose exactly what the
    // decrypted last block contains. The parameter is a copy, which leaves the caller's bytes as
    // they were. EXPECT_ is used because ASSERT_ can't stand in a lambda that returns a value.
    auto encrypted_unit = [&](Bytes unit) {
        EXPECT_EQ(AES_Bytes(unit.data(), unit.data(), 16, key.data(), 128, 128, 1), 0);
        return str(unit);
    };
    Bytes last_zero(16, 'a');
    last_zero[15] = 0;
    Bytes too_big(16, 'a');
    too_big[15] = 17;
    // A count above the unit, 17 for 16, is reported after the decrypted unit has been written, so
    // the output holds all 16 bytes. In the last row the final byte 3 removes three bytes and
    // leaves 13, although the bytes before it are 0 and 2; PAD_UnpadBytes would refuse such a
    // padding. A length that is not a whole number of units is refused with nothing written, not
    // even the good first unit.
    const struct {
        const char* what;
        std::string content;
        int32_t want;
        std::string output;  // what the output holds afterwards
    } cases[] = {
        {"empty", "", TOO_SHORT_ERROR, ""},
        {"less than a unit", std::string(15, 'q'), TOO_SHORT_ERROR, ""},
        {"a unit and 5 bytes", encrypted_unit(Bytes(16, 4)) + "12345", BAD_LENGTH_ERROR, ""},
        {"last byte above the unit", encrypted_unit(too_big), DECRYPT_ERROR, str(too_big)},
        {"last byte 0 removes nothing", encrypted_unit(last_zero), 0, str(last_zero)},
        {"other padding bytes are not examined", encrypted_unit(qvtest::from_hex("41414141414141414141414141000203")), 0,
         str(qvtest::from_hex("414141414141414141414141410002"))
             .substr(0, 13)},
    };
    for (const auto& c : cases) {
        dir.write("in", c.content);
        // The old content shows that the output is emptied even when the input is refused: the
        // first three cases expect an empty file, not this word.
        dir.write("dec", "stale");
        EXPECT_EQ(AES_File(dec.c_str(), in.c_str(), key.data(), 128, 128, 0, "ECB", nullptr), c.want) << c.what;
        EXPECT_EQ(qvtest::read_file(dec), c.output) << c.what;
    }
    // The input path is the directory itself, which must be reported as a failure to open.
    EXPECT_EQ(AES_File(dec.c_str(), dir.path().c_str(), key.data(), 128, 128, 1, "ECB", nullptr), OPEN_ERROR);
    // A read that fails is an error, not the end of the input.
    const std::string unreadable = qvtest::unreadable_file();
    // An empty name means there is no such file to test with, and the check is skipped.
    if (!unreadable.empty()) {
        EXPECT_EQ(AES_File(dec.c_str(), unreadable.c_str(), key.data(), 128, 128, 1, "ECB", nullptr), READ_ERROR);
    }
}

TEST_F(AesVariableFile, ArgumentErrors) {
    const Bytes key = pattern(32, 1), iv = pattern(32, 2);
    const std::string kh = qvtest::to_hex(key), ivh = qvtest::to_hex(iv);
    dir.write("in", "data");
    // The old content is compared after the loop to see whether a refused call touched the output
    // file.
    dir.write("enc", "old");
    // A symbolic link where the system lets us make one, else a second name.
    const std::string link = dir.file("link");
    if (!qvtest::symbolic_link(in, link)) {
        ASSERT_TRUE(qvtest::hard_link(in, link));
    }
    struct Row {
        const char* what;
        std::function<int32_t()> call;
        int32_t want;
    };
    // The two interfaces report some faults differently: a null key is NULL_ERROR for File but
    // BAD_KEY_ERROR for FileHex. FileHex wants 16 to 32 key bytes and at least keyBits / 8 of
    // them, so 15, 33, and 24 for a 256-bit key all fail. For the short IV, 62 digits are 31 bytes
    // where a 256-bit block needs 32.
    const Row rows[] = {
        {"File null output", [&] { return AES_File(nullptr, in.c_str(), key.data(), 128, 128, 1, "ECB", nullptr); }, NULL_ERROR},
        {"File null key", [&] { return AES_File(enc.c_str(), in.c_str(), nullptr, 128, 128, 1, "ECB", nullptr); }, NULL_ERROR},
        {"File null mode", [&] { return AES_File(enc.c_str(), in.c_str(), key.data(), 128, 128, 1, nullptr, nullptr); }, NULL_ERROR},
        {"File output is the input", [&] { return AES_File(in.c_str(), in.c_str(), key.data(), 128, 128, 1, "ECB", nullptr); }, BAD_PARAM_ERROR},
        {"File output links to the input", [&] { return AES_File(link.c_str(), in.c_str(), key.data(), 128, 128, 1, "ECB", nullptr); }, BAD_PARAM_ERROR},
        {"File mode OFB", [&] { return AES_File(enc.c_str(), in.c_str(), key.data(), 128, 128, 1, "OFB", iv.data()); }, BAD_MODE_ERROR},
        {"File mode CTR without IV", [&] { return AES_File(enc.c_str(), in.c_str(), key.data(), 128, 128, 1, "CTR", nullptr); }, BAD_IV_ERROR},
        {"File key of 64 bits", [&] { return AES_File(enc.c_str(), in.c_str(), key.data(), 64, 128, 1, "E", nullptr); }, BAD_KEY_LEN_ERROR},
        {"File missing input", [&] { return AES_File(enc.c_str(), dir.file("none").c_str(), key.data(), 128, 128, 1, "e", nullptr); }, OPEN_ERROR},
        {"File output in a missing directory", [&] { return AES_File(dir.file("no/x").c_str(), in.c_str(), key.data(), 128, 128, 1, "E", nullptr); }, CREATE_ERROR},
        {"FileHex null key", [&] { return AES_FileHex(enc.c_str(), in.c_str(), nullptr, 128, 128, 1, "ECB", nullptr); }, BAD_KEY_ERROR},
        {"FileHex 15-byte key", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.substr(2, 30).c_str(), 128, 128, 1, "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"FileHex 33-byte key", [&] { return AES_FileHex(enc.c_str(), in.c_str(), (kh + "00").c_str(), 128, 128, 1, "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"FileHex key shorter than keyBits", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.substr(0, 48).c_str(), 256, 128, 1, "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"FileHex null mode", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.c_str(), 128, 128, 1, nullptr, nullptr); }, NULL_ERROR},
        {"FileHex CBC without IV", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.c_str(), 128, 128, 1, "C", nullptr); }, BAD_IV_ERROR},
        {"FileHex IV shorter than the block", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.c_str(), 256, 256, 1, "C", ivh.substr(0, 62).c_str()); }, BAD_IV_ERROR},
        {"FileHex IV not hex", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.c_str(), 128, 128, 1, "C", "xyz0"); }, BAD_IV_ERROR},
        {"FileHex mode XYZ", [&] { return AES_FileHex(enc.c_str(), in.c_str(), kh.c_str(), 128, 128, 1, "XYZ", ivh.c_str()); }, BAD_MODE_ERROR},
        {"FileHex output is the input", [&] { return AES_FileHex(in.c_str(), in.c_str(), kh.c_str(), 128, 128, 1, "E", nullptr); }, BAD_PARAM_ERROR},
    };
    for (const Row& r : rows) EXPECT_EQ(r.call(), r.want) << r.what;
    // Two rows named the input as their output and one went through a link to it, so its content
    // must have survived. The unchanged enc also shows that a missing input is noticed before the
    // output is opened.
    EXPECT_EQ(qvtest::read_file(in), "data");
    EXPECT_EQ(qvtest::read_file(enc), "old") << "the output is not deleted beforehand";
    // FileHex takes the first keyBits/8 key bytes and blockBits/8 IV bytes.
    ASSERT_EQ(AES_FileHex(enc.c_str(), in.c_str(), kh.c_str(), 128, 128, 1, "CBC", ivh.c_str()), 0);
    // The hex texts hold 32 bytes each, more than the 16 that are used. The byte interface gets
    // pointers to the same data and reads the front of it, so equal files show that the surplus
    // was ignored.
    ASSERT_EQ(AES_File(dec.c_str(), in.c_str(), key.data(), 128, 128, 1, "CBC", iv.data()), 0);
    EXPECT_EQ(qvtest::read_file(enc), qvtest::read_file(dec));
}

}  // namespace
