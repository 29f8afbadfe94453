// Blowfish engine on the published reference vectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cipher/blowfish.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The key schedule is called directly here, without blf_init, so these vectors exercise the bare
// cipher: no mode, IV or direction is set. One context serves every record, so each schedule has
// to replace the previous key completely; state left over from it would make the next vector fail.
TEST(BlowfishEngine, VariableKeyVectorsBothWays) {
    const auto records = qvtest::load_vec("cipher/blowfish.vec");
    auto ctx = std::make_unique<quelvor::BlfContext>();
    int seen = 0;
    for (const auto& r : records) {
        if (r.section != "variable-key") continue;
        ++seen;
        const Bytes key = r.bytes("Key"), in = r.bytes("In"), out = r.bytes("Out");
        quelvor::blf_key_schedule(*ctx, key.data(), key.size());
        Bytes got(8);
        ASSERT_EQ(quelvor::blf_ecb(*ctx, got.data(), in.data(), 8, true), 0);
        EXPECT_EQ(qvtest::to_hex(got), qvtest::to_hex(out)) << r.where();
        // Input and output are the same buffer, so the engine must have read a block before it
        // writes that block's result.
        ASSERT_EQ(quelvor::blf_ecb(*ctx, got.data(), got.data(), 8, false), 0);  // in place
        EXPECT_EQ(got, in) << r.where();
    }
    // Guards against an empty pass: if the section were renamed or its records went missing, the
    // loop would check nothing and still succeed.
    EXPECT_EQ(seen, 24);
}

TEST(BlowfishEngine, EcbTakesWholeBlocksOnly) {
    auto ctx = std::make_unique<quelvor::BlfContext>();
    const std::uint8_t key[3] = {1, 2, 3};
    quelvor::blf_key_schedule(*ctx, key, sizeof key);
    // Three identical blocks, and a copy to show whether a refused call touched the buffer.
    Bytes data(24, 0xA5), copy = data;
    // Lengths below one block and lengths with a tail. For 9, 12 and 23 a whole first block is
    // available, yet nothing may be written: the length is refused before any block is processed.
    for (std::size_t n : {1u, 7u, 9u, 12u, 23u}) {
        EXPECT_EQ(quelvor::blf_ecb(*ctx, data.data(), data.data(), n, true), BAD_LENGTH_ERROR) << n;
        EXPECT_EQ(data, copy) << n;
    }
    // Zero is a multiple of the block size, so it succeeds and changes nothing.
    EXPECT_EQ(quelvor::blf_ecb(*ctx, data.data(), data.data(), 0, true), 0);
    EXPECT_EQ(data, copy);
    ASSERT_EQ(quelvor::blf_ecb(*ctx, data.data(), data.data(), 24, true), 0);
    // Blocks one and three held the same plaintext, so without chaining their ciphertexts match; a
    // chained mode would make them differ.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), Bytes(data.begin() + 16, data.end()));  // ECB
    EXPECT_NE(data, copy);
}

TEST(BlowfishEngine, SelfTestPasses) { EXPECT_EQ(quelvor::blf_self_test(), 0); }

TEST(BlowfishEngine, CbcVectorAndEcbLeavesTheRegister) {
    for (const auto& r : qvtest::load_vec("cipher/blowfish.vec")) {
        if (r.section != "cbc") continue;
        const Bytes key = r.bytes("Key"), iv = r.bytes("IV"), in = r.bytes("In"), out = r.bytes("Out");
        auto ctx = std::make_unique<quelvor::BlfContext>();
        // The first 1 is the mode, CBC, and the second is the direction, encryption.
        ASSERT_EQ(quelvor::blf_init(*ctx, 1, key.data(), key.size(), 1, iv.data()), 0);
        // blf_ecb with the same context between two CBC halves changes nothing.
        Bytes got = in, scratch(8, 0);
        ASSERT_EQ(quelvor::blf_transform(*ctx, got.data(), got.data(), 16), 0);
        // Decrypts while the context is set up for encryption: blf_ecb goes by its own direction
        // argument and must leave both the context's direction and its register alone.
        ASSERT_EQ(quelvor::blf_ecb(*ctx, scratch.data(), scratch.data(), 8, false), 0);
        ASSERT_EQ(quelvor::blf_transform(*ctx, got.data() + 16, got.data() + 16, 16), 0);
        EXPECT_EQ(qvtest::to_hex(got), qvtest::to_hex(out)) << r.where();
        // A fresh init is needed before decrypting, because after the encryption the register
        // holds the last ciphertext block and no longer the IV.
        ASSERT_EQ(quelvor::blf_init(*ctx, 1, key.data(), key.size(), 0, iv.data()), 0);
        ASSERT_EQ(quelvor::blf_transform(*ctx, got.data(), got.data(), 32), 0);
        EXPECT_EQ(got, in) << r.where();
    }
}

// Pins the limits of blf_init: 56 key bytes are accepted and 57 refused, and a mode other than ECB
// needs an IV. The unknown mode 7 is given an IV, so a missing one cannot be the reason for its
// refusal.
TEST(BlowfishEngine, InitErrors) {
    auto ctx = std::make_unique<quelvor::BlfContext>();
    const Bytes key(57, 0x5A), iv(8, 1);
    EXPECT_EQ(quelvor::blf_init(*ctx, 0, key.data(), 57, 1, nullptr), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(quelvor::blf_init(*ctx, 0, key.data(), 56, 1, nullptr), 0);
    EXPECT_EQ(quelvor::blf_init(*ctx, 2, key.data(), 56, 1, nullptr), BAD_IV_ERROR);
    EXPECT_EQ(quelvor::blf_init(*ctx, 7, key.data(), 56, 1, iv.data()), BAD_MODE_ERROR);
}

// ---- Through the exports ----

TEST(BlowfishFamily, ReferenceVectorsThroughTheExports) {
    int seen = 0;
    for (const auto& r : qvtest::load_vec("cipher/blowfish.vec")) {
        const Bytes key = r.bytes("Key"), in = r.bytes("In"), out = r.bytes("Out");
        const auto klen = static_cast<int32_t>(key.size());
        const auto n = static_cast<int32_t>(in.size());
        Bytes got(in.size());
        if (r.section == "variable-key") {
            ++seen;
            ASSERT_EQ(BLF_Bytes(got.data(), in.data(), n, key.data(), klen, 1), 0);
            EXPECT_EQ(got, out) << r.where();
            ASSERT_EQ(BLF_Bytes(got.data(), got.data(), n, key.data(), klen, 0), 0);
            EXPECT_EQ(got, in) << r.where();
            // The bf_String calls take neither mode nor direction; they must give the same bytes
            // as BLF_Bytes, which is plain ECB without padding, since the output is as long as the
            // input.
            ASSERT_EQ(bf_StringEnc(got.data(), in.data(), n, key.data(), klen), 0);
            EXPECT_EQ(got, out) << r.where();
            ASSERT_EQ(bf_StringDec(got.data(), out.data(), n, key.data(), klen), 0);
            EXPECT_EQ(got, in) << r.where();
        } else {
            const Bytes iv = r.bytes("IV");
            ++seen;
            ASSERT_EQ(BLF_BytesMode(got.data(), in.data(), n, key.data(), klen, 1, "CBC", iv.data()), 0);
            EXPECT_EQ(got, out) << r.where();
            ASSERT_EQ(BLF_BytesMode(got.data(), got.data(), n, key.data(), klen, 0, "CBC", iv.data()), 0);
            EXPECT_EQ(got, in) << r.where();
        }
    }
    // The 24 variable-key records and the single CBC record.
    EXPECT_EQ(seen, 25);
}

// Runs one table of key lengths through the raw-key entry points, one-shot, file and handle based,
// so that they agree on the error for each length. Zero, negative and too long are three different
// errors.
TEST(BlowfishFamily, KeyLengths) {
    const Bytes key(57, 0x5A), iv(8, 1);
    Bytes data(8, 0);
    qvtest::TempDir dir;
    const std::string in = dir.write("in", "12345678"), out = dir.file("out");
    const struct {
        int32_t key_length;
        int32_t expect;
    } kCases[] = {{57, BAD_KEY_LEN_ERROR}, {1000, BAD_KEY_LEN_ERROR}, {0, BAD_KEY_ERROR},
                  {-1, BAD_PARAM_ERROR},   {56, 0},                    {1, 0}};
    for (const auto& c : kCases) {
        const int32_t k = c.key_length;
        EXPECT_EQ(BLF_Bytes(data.data(), data.data(), 8, key.data(), k, 1), c.expect) << k;
        EXPECT_EQ(BLF_BytesMode(data.data(), data.data(), 8, key.data(), k, 1, "CTR", iv.data()), c.expect) << k;
        EXPECT_EQ(bf_StringEnc(data.data(), data.data(), 8, key.data(), k), c.expect) << k;
        EXPECT_EQ(BLF_File(out.c_str(), in.c_str(), key.data(), k, 1, "ECB", nullptr), c.expect) << k;
        EXPECT_EQ(bf_FileEnc(out.c_str(), in.c_str(), key.data(), k), c.expect) << k;
        // An Init returns a handle, with 0 meaning failure, and the reason is fetched from
        // BLF_InitError. It must be read before the next Init, since bf_Init reports through the
        // same call; after a success it reads 0.
        EXPECT_EQ(BLF_Init(key.data(), k, 1, "ECB", nullptr) != 0, c.expect == 0) << k;
        EXPECT_EQ(BLF_InitError(), c.expect) << k;
        EXPECT_EQ(bf_Init(key.data(), k) != 0, c.expect == 0) << k;
        EXPECT_EQ(BLF_InitError(), c.expect) << k;
    }
    // The key length is judged before the IV: a long key in CBC without an IV is the key's fault.
    EXPECT_EQ(BLF_BytesMode(data.data(), data.data(), 8, key.data(), 57, 1, "CBC", nullptr), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(BLF_BytesMode(data.data(), data.data(), 8, key.data(), 56, 1, "CBC", nullptr), BAD_IV_ERROR);
    // A negative key length comes after the missing pointers, like a negative data length.
    EXPECT_EQ(BLF_Bytes(nullptr, data.data(), 8, key.data(), -1, 1), NULL_ERROR);
    // Text keys: their decoded length, at most 56 bytes.
    char text[20];
    // Two hex digits make one byte: 112 digits decode to 56 bytes, the longest key allowed, and
    // 114 digits to 57.
    const std::string k56(112, 'A'), k57(114, 'A');
    EXPECT_EQ(BLF_Hex(text, "0000000000000000", k56.c_str(), 1), 0);
    EXPECT_EQ(BLF_Hex(text, "0000000000000000", k57.c_str(), 1), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(BLF_Hex(text, "0000000000000000", "zz", 1), BAD_KEY_ERROR);
    EXPECT_EQ(BLF_InitHex(k57.c_str(), 1, "ECB", nullptr), 0);
    EXPECT_EQ(BLF_InitError(), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(BLF_FileHex(out.c_str(), in.c_str(), k57.c_str(), 1, "ECB", nullptr), BAD_KEY_LEN_ERROR);
}

// Encrypts 32 bytes as a CBC stream in two halves, with ECB calls on the same handle in between,
// and compares with the one-shot CBC result. Any change to the chain or the direction by those
// calls would spoil the second half.
TEST(BlowfishFamily, EcbUsesTheKeyAndLeavesTheChain) {
    const Bytes key = qvtest::from_hex("0123456789ABCDEFF0E1D2C3B4A59687"), iv(8, 7);
    Bytes plain(32);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i);
    Bytes want(32);
    ASSERT_EQ(BLF_BytesMode(want.data(), plain.data(), 32, key.data(), 16, 1, "CBC", iv.data()), 0);

    const int32_t h = BLF_Init(key.data(), 16, 1, "CBC", iv.data());
    ASSERT_NE(h, 0);
    Bytes data = plain;
    ASSERT_EQ(BLF_Update(h, data.data(), 16), 0);
    // ECB in both directions in the middle of the CBC stream.
    Bytes block(plain.begin(), plain.begin() + 8), ecb(8);
    ASSERT_EQ(BLF_Bytes(ecb.data(), block.data(), 8, key.data(), 16, 1), 0);
    ASSERT_EQ(BLF_Ecb(h, block.data(), 8, 1), 0);
    EXPECT_EQ(block, ecb);
    std::string text = qvtest::to_hex(block, true);
    // Direction 0 decrypts although the handle was opened for encryption. The hex text is replaced
    // in place by the result, which has the same length.
    ASSERT_EQ(BLF_EcbHex(h, text.data(), 0), 0);
    EXPECT_EQ(text, qvtest::to_hex(plain.data(), 8, true));
    ASSERT_EQ(BLF_Update(h, data.data() + 16, 16), 0);
    EXPECT_EQ(data, want);

    Bytes twelve(12, 1);
    // One and a half blocks: the whole first block is not processed either, as the unchanged
    // buffer shows.
    EXPECT_EQ(BLF_Ecb(h, twelve.data(), 12, 1), BAD_LENGTH_ERROR);
    EXPECT_EQ(twelve, Bytes(12, 1));
    EXPECT_EQ(BLF_Ecb(h, nullptr, 8, 1), NULL_ERROR);
    EXPECT_EQ(BLF_Ecb(h, block.data(), -8, 1), BAD_PARAM_ERROR);
    EXPECT_EQ(BLF_Ecb(h + 1, block.data(), 8, 1), INVALID_HANDLE_ERROR);
    EXPECT_EQ(BLF_Ecb(h, block.data(), 0, 1), 0);
    // Fourteen valid digits decode to 7 bytes, so the fault is the length, not the format.
    std::string bad = "00112233445566";
    EXPECT_EQ(BLF_EcbHex(h, bad.data(), 1), BAD_LENGTH_ERROR);
    EXPECT_EQ(bad, "00112233445566");
    std::string odd = "0011223344556677X";
    EXPECT_EQ(BLF_EcbHex(h, odd.data(), 1), BAD_FORMAT_ERROR);
    EXPECT_EQ(BLF_EcbHex(h, nullptr, 1), BAD_PARAM_ERROR);
    EXPECT_EQ(BLF_EcbHex(0, text.data(), 1), INVALID_HANDLE_ERROR);
    // The text comes before the handle: a text that does not decode is
    // BAD_FORMAT_ERROR whatever the handle; a bad length after a bad handle
    // is the handle's error, as BLF_Ecb gives it.
    struct {
        const char* what;
        int32_t handle;
        std::string text;
        int32_t want;
    } const order[] = {
        {"undecodable, bad handle", h + 1, "zz", BAD_FORMAT_ERROR},
        {"undecodable, handle 0", 0, "0011223344556677X", BAD_FORMAT_ERROR},
        {"empty, bad handle", h + 1, "", BAD_PARAM_ERROR},
        {"7 bytes, bad handle", h + 1, "00112233445566", INVALID_HANDLE_ERROR},
    };
    for (const auto& c : order) {
        // The call writes into its text argument, so each row works on a copy that can be compared
        // with the original afterwards.
        std::string t = c.text;
        EXPECT_EQ(BLF_EcbHex(c.handle, t.data(), 1), c.want) << c.what;
        EXPECT_EQ(t, c.text) << c.what << ": the text changed";
    }
    EXPECT_EQ(BLF_Final(h), 0);
    // BLF_Final has retired the handle, so the same number is refused from then on.
    EXPECT_EQ(BLF_Ecb(h, block.data(), 8, 1), INVALID_HANDLE_ERROR);
}

// The bf_ and BLF_ functions accept each other's handles, and only one context is live at a time:
// a new Init from either family invalidates the handle given out before it.
TEST(BlowfishFamily, BfAndBlfShareOneSlot) {
    const Bytes key = qvtest::from_hex("0123456789ABCDEF");
    Bytes block = qvtest::from_hex("FEDCBA9876543210"), ecb(8);
    ASSERT_EQ(BLF_Bytes(ecb.data(), block.data(), 8, key.data(), 8, 1), 0);

    const int32_t bf = bf_Init(key.data(), 8);
    ASSERT_NE(bf, 0);
    Bytes b = block;
    ASSERT_EQ(bf_BlockEnc(bf, b.data()), 0);
    EXPECT_EQ(b, ecb);
    ASSERT_EQ(bf_BlockDec(bf, b.data()), 0);
    EXPECT_EQ(b, block);
    // A bf_Init context is ECB encryption for the BLF_ functions too.
    ASSERT_EQ(BLF_Update(bf, b.data(), 8), 0);
    EXPECT_EQ(b, ecb);
    ASSERT_EQ(BLF_Ecb(bf, b.data(), 8, 0), 0);
    EXPECT_EQ(b, block);
    EXPECT_EQ(bf_BlockEnc(bf, nullptr), NULL_ERROR);

    // Either Init ends the other's context.
    const int32_t blf = BLF_Init(key.data(), 8, 0, "ECB", nullptr);
    ASSERT_NE(blf, 0);
    EXPECT_EQ(bf_BlockEnc(bf, b.data()), INVALID_HANDLE_ERROR);
    ASSERT_EQ(bf_BlockEnc(blf, b.data()), 0);  // the direction is bf_BlockEnc's own
    EXPECT_EQ(b, ecb);
    const int32_t bf2 = bf_Init(key.data(), 8);
    EXPECT_EQ(BLF_Update(blf, b.data(), 8), INVALID_HANDLE_ERROR);
    // Either family's Final closes the slot, whichever Init opened it; a second Final on the same
    // handle finds nothing to close.
    EXPECT_EQ(BLF_Final(bf2), 0);
    EXPECT_EQ(bf_Final(bf2), INVALID_HANDLE_ERROR);
    const int32_t bf3 = bf_Init(key.data(), 8);
    EXPECT_EQ(bf_Final(bf3), 0);
    EXPECT_EQ(BLF_Final(bf3), INVALID_HANDLE_ERROR);
}

// The file functions pad, unlike the buffer calls: an empty file becomes one full block of eight
// bytes of value 8, and decrypting removes that block again.
TEST(BlowfishFamily, BfFilesPadInEcb) {
    qvtest::TempDir dir;
    const Bytes key = qvtest::from_hex("0123456789ABCDEF");
    const std::string empty = dir.write("empty", ""), enc = dir.file("enc"), dec = dir.file("dec");
    ASSERT_EQ(bf_FileEnc(enc.c_str(), empty.c_str(), key.data(), 8), 0);
    const Bytes eights(8, 8);
    Bytes want(8);
    // BLF_Bytes adds no padding, so encrypting the padding block by hand gives exactly the
    // expected file content.
    ASSERT_EQ(BLF_Bytes(want.data(), eights.data(), 8, key.data(), 8, 1), 0);
    EXPECT_EQ(qvtest::read_file(enc), std::string(want.begin(), want.end()));
    ASSERT_EQ(bf_FileDec(dec.c_str(), enc.c_str(), key.data(), 8), 0);
    // Checked apart from the content, because an empty result must still create the output file.
    EXPECT_TRUE(std::filesystem::exists(dec));
    EXPECT_EQ(qvtest::read_file(dec), "");
    // Valid ciphertext holds at least the padding block, so an empty input is too short. The
    // output left by the successful call above must be gone after this failure, so that old
    // plaintext is not taken for a new result.
    EXPECT_EQ(bf_FileDec(dec.c_str(), empty.c_str(), key.data(), 8), TOO_SHORT_ERROR);
    EXPECT_FALSE(std::filesystem::exists(dec));
}

}  // namespace
