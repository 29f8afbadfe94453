// The SHA1_, SHA2_ and MD5_ families: one table row per family, every rule of
// the eleven functions checked on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds what one table row needs: the expected values and the family's functions as pointers, so a
// test body calls through them without naming a family. Rows are filled by position, so the order
// of the pointers must match QV_FAMILY. The compiler would not notice file_hex_hash and hmac_hex
// being swapped, as both have the same signature.
struct Family {
    const char* name;
    std::size_t size;  // raw digest bytes
    // Read just once, in the published HMAC test, to pick the expected value for the row.
    std::uint32_t option;
    const char* empty_digest;  // published digests of "" and "abc"
    const char* abc_digest;
    int32_t (*init)();
    int32_t (*add_bytes)(int32_t, const unsigned char*, int32_t);
    int32_t (*add_string)(int32_t, const char*);
    int32_t (*hex_digest)(char*, int32_t);
    int32_t (*reset)(int32_t);
    int32_t (*bytes_hash)(unsigned char*, const unsigned char*, int32_t);
    int32_t (*bytes_hex_hash)(char*, const unsigned char*, int32_t);
    int32_t (*string_hex_hash)(char*, const char*);
    int32_t (*file_hex_hash)(char*, const char*, const char*);
    int32_t (*hmac)(char*, const unsigned char*, int32_t, const unsigned char*, int32_t);
    int32_t (*hmac_hex)(char*, const char*, const char*);
};

// Pastes the prefix onto the eleven names: QV_FAMILY(SHA1) becomes SHA1_Init, SHA1_AddBytes and so
// on to SHA1_HmacHex, in the member order of Family.
#define QV_FAMILY(P) \
    P##_Init, P##_AddBytes, P##_AddString, P##_HexDigest, P##_Reset, P##_BytesHash, P##_BytesHexHash, \
        P##_StringHexHash, P##_FileHexHash, P##_Hmac, P##_HmacHex

// Adding a row runs every test of the suite on it, but FamiliesKeepSeparateContexts counts to a
// fixed 3 and must be raised by hand.
const Family kFamilies[] = {
    {"SHA1", 20, OPT_HASH_SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d",
     QV_FAMILY(SHA1)},
    {"SHA2", 32, OPT_HASH_SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", QV_FAMILY(SHA2)},
    {"MD5", 16, OPT_HASH_MD5, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72", QV_FAMILY(MD5)},
};

const unsigned char* u8(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

class DigestFamily : public ::testing::TestWithParam<Family> {
protected:
    // Bound when gtest builds the fixture, so f is the row of the running test instance.
    const Family& f = GetParam();
    // Two digits per byte and no NUL: 40 for a 20-byte digest, 64 for 32 bytes, 32 for 16.
    std::size_t hex_len() const { return 2 * f.size; }

    // A hex output buffer one byte longer than needed, filled with 'x', so that
    // writing past the NUL shows.
    std::string out_buffer() const { return std::string(hex_len() + 2, 'x'); }
    // Checks the buffer holds hex + NUL and nothing beyond; returns the hex.
    std::string written(const std::string& buf) const {
        // With a 20-byte digest the buffer has 42 characters: 0 to 39 are hex, 40 must be the NUL
        // and 41 must still be the 'x' it was filled with.
        EXPECT_EQ(buf[hex_len()], '\0');
        EXPECT_EQ(buf[hex_len() + 1], 'x');
        return buf.substr(0, hex_len());
    }
    // One-call digest, which other tests use as the reference value. Empty data may hand over a
    // null pointer with length 0, so this helper also relies on that pair being accepted.
    std::string hex_of(const Bytes& data) const {
        std::string out = out_buffer();
        EXPECT_EQ(f.bytes_hex_hash(out.data(), data.data(), static_cast<int32_t>(data.size())), 0);
        return written(out);
    }
    // Ends the context: h is refused by later calls, so call this last and once per handle.
    std::string finish(int32_t h) const {
        std::string out = out_buffer();
        EXPECT_EQ(f.hex_digest(out.data(), h), 0);
        return written(out);
    }
    // Data comes before the key in the argument order. Swapping them would still compile, as both
    // are byte pointers with a length.
    std::string hmac_of(const Bytes& data, const Bytes& key) const {
        std::string out = out_buffer();
        EXPECT_EQ(f.hmac(out.data(), data.data(), static_cast<int32_t>(data.size()), key.data(),
                         static_cast<int32_t>(key.size())),
                  0);
        return written(out);
    }
};

TEST_P(DigestFamily, PublishedDigestsOfEmptyAndAbc) {
    // Init followed directly by HexDigest, with nothing added, must equal the digest of the empty
    // message.
    EXPECT_EQ(finish(f.init()), f.empty_digest);
    EXPECT_EQ(hex_of({}), f.empty_digest);

    const int32_t h = f.init();
    EXPECT_EQ(f.add_string(h, "abc"), 0);
    EXPECT_EQ(finish(h), f.abc_digest);

    std::string out = out_buffer();
    EXPECT_EQ(f.string_hex_hash(out.data(), "abc"), 0);
    EXPECT_EQ(written(out), f.abc_digest);

    // One extra byte of 0xEE stands behind the digest as a guard. It is removed before the hex
    // comparison, which would otherwise see one byte too many.
    Bytes raw(f.size + 1, 0xEE);
    EXPECT_EQ(f.bytes_hash(raw.data(), u8("abc"), 3), 0);
    EXPECT_EQ(raw[f.size], 0xEE);  // exactly the digest size is written
    raw.pop_back();
    EXPECT_EQ(qvtest::to_hex(raw), f.abc_digest);
}

TEST_P(DigestFamily, PiecesOfAnySizeGiveTheOneCallDigest) {
    Bytes data(300);
    // Since 31 is odd, the pattern 7, 38, 69, ... repeats only after 256 bytes. Neighbouring
    // 64-byte blocks therefore differ, and a block lost, doubled or moved changes the digest.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::string want = hex_of(data);
    // These digests work on 64-byte blocks, so the sizes fall below, on and just above a block.
    // Size 1 fills the block byte by byte, and 299 leaves a last piece of one byte.
    for (std::size_t piece : {1, 55, 56, 63, 64, 65, 299}) {
        const int32_t h = f.init();
        for (std::size_t at = 0; at < data.size(); at += piece) {
            // The last piece is cut to what is left: with pieces of 64, four calls take 256 bytes
            // and the fifth takes 44.
            const std::size_t n = std::min(piece, data.size() - at);
            ASSERT_EQ(f.add_bytes(h, data.data() + at, static_cast<int32_t>(n)), 0);
        }
        EXPECT_EQ(finish(h), want) << "pieces of " << piece;
    }
}

TEST_P(DigestFamily, HexDigestClosesTheContext) {
    const int32_t h = f.init();
    // Zero is never a usable handle here, so Init returning it means failure and the rest would
    // prove nothing.
    ASSERT_NE(h, 0);
    EXPECT_EQ(f.hex_digest(nullptr, h), 0);  // a null output still finishes it
    std::string out = out_buffer();
    // The handle was closed by the call with the null output, so this one is refused and must
    // leave the buffer as it was.
    EXPECT_EQ(f.hex_digest(out.data(), h), INVALID_HANDLE_ERROR);
    EXPECT_EQ(out, out_buffer());
    EXPECT_EQ(f.add_bytes(h, u8("a"), 1), INVALID_HANDLE_ERROR);
}

TEST_P(DigestFamily, ResetClosesWithoutDigest) {
    const int32_t h = f.init();
    EXPECT_EQ(f.add_string(h, "abc"), 0);
    EXPECT_EQ(f.reset(h), 0);
    // The first Reset already closed the handle; closing it twice is an error and not a silent
    // success.
    EXPECT_EQ(f.reset(h), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.add_string(h, "abc"), INVALID_HANDLE_ERROR);
    std::string out = out_buffer();
    EXPECT_EQ(f.hex_digest(out.data(), h), INVALID_HANDLE_ERROR);
    EXPECT_EQ(out, out_buffer());
    // A fresh Init starts from nothing: no trace of the reset context.
    EXPECT_EQ(finish(f.init()), f.empty_digest);
}

TEST_P(DigestFamily, SecondInitKillsTheFirstHandle) {
    const int32_t first = f.init();
    // Gives the first context some content, so that any of it carried into the second would spoil
    // the "abc" digest checked at the end.
    EXPECT_EQ(f.add_string(first, "junk"), 0);
    const int32_t second = f.init();
    // If Init could hand out the same number again, a stale handle would reach the new context and
    // the refusals below could not work.
    ASSERT_NE(second, first);
    EXPECT_EQ(f.add_string(first, "abc"), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.reset(first), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.add_string(second, "abc"), 0);
    EXPECT_EQ(finish(second), f.abc_digest);
}

TEST_P(DigestFamily, HandleZeroAndStrangersAreRefused) {
    for (int32_t bad : {0, 12345, -1}) {
        EXPECT_EQ(f.add_bytes(bad, u8("a"), 1), INVALID_HANDLE_ERROR);
        EXPECT_EQ(f.add_string(bad, "a"), INVALID_HANDLE_ERROR);
        // A null output is allowed with a live handle, but it does not get a bad handle past the
        // check.
        EXPECT_EQ(f.hex_digest(nullptr, bad), INVALID_HANDLE_ERROR);
        EXPECT_EQ(f.reset(bad), INVALID_HANDLE_ERROR);
    }
}

TEST_P(DigestFamily, HandleFromAnotherThreadIsRefused) {
    const int32_t h = f.init();
    EXPECT_EQ(f.add_string(h, "a"), 0);
    // The start value -1 is neither success nor the expected error, so a result that was never
    // assigned fails the comparison.
    int32_t there_add = -1, there_digest = -1, there_reset = -1;
    // The thread only stores its results. They are compared after join, which makes the reads free
    // of races and keeps the owner from using the handle meanwhile.
    std::thread other([&] {
        there_add = f.add_string(h, "junk");
        there_digest = f.hex_digest(nullptr, h);
        there_reset = f.reset(h);
    });
    other.join();
    EXPECT_EQ(there_add, INVALID_HANDLE_ERROR);
    EXPECT_EQ(there_digest, INVALID_HANDLE_ERROR);
    EXPECT_EQ(there_reset, INVALID_HANDLE_ERROR);
    // This thread's context went on untouched.
    EXPECT_EQ(f.add_string(h, "bc"), 0);
    // "a" before the thread and "bc" after it make "abc". Had the other thread added "junk" or
    // closed the context, this digest would not come out.
    EXPECT_EQ(finish(h), f.abc_digest);
}

TEST_P(DigestFamily, HandleIsCheckedBeforeTheLength) {
    // Both arguments are bad, and the handle error wins. With a live handle the same length gives
    // BAD_PARAM_ERROR.
    EXPECT_EQ(f.add_bytes(0, u8("a"), -1), INVALID_HANDLE_ERROR);
    const int32_t h = f.init();
    EXPECT_EQ(f.add_bytes(h, u8("a"), -1), BAD_PARAM_ERROR);
    // Null is accepted when the length is 0 and adds nothing; null with length 5 is refused in
    // NullPointersAreRefused.
    EXPECT_EQ(f.add_bytes(h, nullptr, 0), 0);
    EXPECT_EQ(f.add_string(h, "abc"), 0);  // the refused calls absorbed nothing
    EXPECT_EQ(finish(h), f.abc_digest);
}

TEST_P(DigestFamily, NegativeLengthsAreRefused) {
    std::string out = out_buffer();
    Bytes raw(f.size, 0xEE);
    EXPECT_EQ(f.bytes_hash(raw.data(), u8("a"), -1), BAD_PARAM_ERROR);
    EXPECT_EQ(f.bytes_hex_hash(out.data(), u8("a"), -1), BAD_PARAM_ERROR);
    // Data length and key length are made negative in turn, with the other arguments valid, so
    // each check is reached by itself.
    EXPECT_EQ(f.hmac(out.data(), u8("a"), -1, u8("k"), 1), BAD_PARAM_ERROR);
    EXPECT_EQ(f.hmac(out.data(), u8("a"), 1, u8("k"), -1), BAD_PARAM_ERROR);
    EXPECT_EQ(raw, Bytes(f.size, 0xEE));
    EXPECT_EQ(out, out_buffer());
}

TEST_P(DigestFamily, NullPointersAreRefused) {
    std::string out = out_buffer();
    const int32_t h = f.init();
    EXPECT_EQ(f.add_bytes(h, nullptr, 5), BAD_PARAM_ERROR);
    EXPECT_EQ(f.add_string(h, nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.add_string(0, nullptr), BAD_PARAM_ERROR);  // the string is measured first
    // The raw output must not be null, unlike the hex output, where null is allowed and returns 0.
    EXPECT_EQ(f.bytes_hash(nullptr, u8("abc"), 3), BAD_PARAM_ERROR);
    Bytes raw(f.size, 0xEE);
    EXPECT_EQ(f.bytes_hash(raw.data(), nullptr, 3), BAD_PARAM_ERROR);
    EXPECT_EQ(raw, Bytes(f.size, 0xEE));
    EXPECT_EQ(f.bytes_hex_hash(out.data(), nullptr, 3), BAD_PARAM_ERROR);
    EXPECT_EQ(f.string_hex_hash(out.data(), nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.file_hex_hash(out.data(), nullptr, "b"), BAD_PARAM_ERROR);
    // /dev/null can be opened, so the null mode is the one thing left to refuse.
    EXPECT_EQ(f.file_hex_hash(out.data(), "/dev/null", nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.hmac(out.data(), nullptr, 3, u8("k"), 1), BAD_PARAM_ERROR);
    EXPECT_EQ(f.hmac(out.data(), u8("abc"), 3, nullptr, 1), BAD_PARAM_ERROR);
    EXPECT_EQ(f.hmac_hex(out.data(), nullptr, "00"), BAD_PARAM_ERROR);
    EXPECT_EQ(f.hmac_hex(out.data(), "00", nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(out, out_buffer());
    // The context survived all of it.
    EXPECT_EQ(finish(h), f.empty_digest);

    // A null hex output writes nothing and is no error; so are empty inputs.
    EXPECT_EQ(f.bytes_hex_hash(nullptr, u8("abc"), 3), 0);
    EXPECT_EQ(f.string_hex_hash(nullptr, "abc"), 0);
    EXPECT_EQ(f.hmac(nullptr, u8("abc"), 3, u8("k"), 1), 0);
}

TEST_P(DigestFamily, AddStringEqualsAddBytes) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    const int32_t h = f.init();
    EXPECT_EQ(f.add_string(h, text), 0);
    EXPECT_EQ(f.add_string(h, ""), 0);
    // The reference bytes stop before the NUL, so the test fails if AddString hashes the
    // terminator as well.
    EXPECT_EQ(finish(h), hex_of(Bytes(text, text + std::strlen(text))));
}

// Opens one context per family at the same time. A new Init ends the earlier handle of its own
// family but must leave the others alive. The body goes through the whole table and ignores f, so
// it repeats the same work for each row.
TEST_P(DigestFamily, FamiliesKeepSeparateContexts) {
    int32_t handles[3];
    for (int i = 0; i < 3; ++i) handles[i] = kFamilies[i].init();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kFamilies[i].add_string(handles[i], "abc"), 0);
    for (int i = 0; i < 3; ++i) {
        std::string out(2 * kFamilies[i].size + 1, 'x');
        EXPECT_EQ(kFamilies[i].hex_digest(out.data(), handles[i]), 0);
        EXPECT_STREQ(out.c_str(), kFamilies[i].abc_digest);
    }
}

TEST_P(DigestFamily, FileInTextAndBinaryMode) {
    qvtest::TempDir dir;
    const std::string crlf = "line one\r\nline two\r\n";
    const std::string lf = "line one\nline two\n";
    // The file has CRLF line ends and a 0x1a byte followed by more text. Text mode must turn CRLF
    // into LF and stop at 0x1a; binary mode must take every byte. The literal is split because
    // "\x1a" directly followed by "after" would read the 'a' and 'f' as more hex digits.
    const std::string path = dir.write("lines.txt", crlf + "\x1a" + "after the end mark");
    const std::string text_digest = hex_of(Bytes(lf.begin(), lf.end()));
    const std::string raw = qvtest::read_file(path);
    const std::string binary_digest = hex_of(Bytes(raw.begin(), raw.end()));
    // If the two digests were equal, the mode loops below could not tell text from binary reading.
    ASSERT_NE(text_digest, binary_digest);

    // In these two lists the first letter decides: 't' or 'T' selects text, so "tb" is text.
    // Anything else, such as "bt", "x" or the empty mode, is binary.
    for (const char* mode : {"t", "T", "text", "tb"}) {
        std::string out = out_buffer();
        EXPECT_EQ(f.file_hex_hash(out.data(), path.c_str(), mode), 0) << mode;
        EXPECT_EQ(written(out), text_digest) << mode;
    }
    for (const char* mode : {"b", "", "B", "bt", "x"}) {
        std::string out = out_buffer();
        EXPECT_EQ(f.file_hex_hash(out.data(), path.c_str(), mode), 0) << mode;
        EXPECT_EQ(written(out), binary_digest) << mode;
    }

    // A file longer than one read chunk, ending off a chunk boundary.
    std::string big(3000, 'q');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    std::string out = out_buffer();
    EXPECT_EQ(f.file_hex_hash(out.data(), dir.write("big.bin", big).c_str(), "b"), 0);
    EXPECT_EQ(written(out), hex_of(Bytes(big.begin(), big.end())));
}

TEST_P(DigestFamily, FileErrorsLeaveTheOutputUntouched) {
    qvtest::TempDir dir;
    std::string out = out_buffer();
    EXPECT_EQ(f.file_hex_hash(out.data(), dir.file("missing").c_str(), "b"), OPEN_ERROR);
    EXPECT_EQ(out, out_buffer());
    // A directory is not a file that opens.
    EXPECT_EQ(f.file_hex_hash(out.data(), dir.path().c_str(), "b"), OPEN_ERROR);
    EXPECT_EQ(f.file_hex_hash(out.data(), dir.path().c_str(), "t"), OPEN_ERROR);
    EXPECT_EQ(out, out_buffer());
    const std::string unreadable = qvtest::unreadable_file();
    // An empty name means the system offers no file that opens but cannot be read; this part is
    // then left out and the checks above still count.
    if (!unreadable.empty()) {
        EXPECT_EQ(f.file_hex_hash(out.data(), unreadable.c_str(), "b"), READ_ERROR);
        EXPECT_EQ(f.file_hex_hash(out.data(), unreadable.c_str(), "t"), READ_ERROR);
        EXPECT_EQ(out, out_buffer());
    }
}

TEST_P(DigestFamily, HmacOfPublishedCase2AndLongKey) {
    const std::string jefe_data = "what do ya want for nothing?";
    const Bytes data(jefe_data.begin(), jefe_data.end());
    const Bytes key = {'J', 'e', 'f', 'e'};
    // RFC 2202 (SHA-1, MD5) and RFC 4231 (SHA-256), test case 2.
    const char* want = f.option == OPT_HASH_SHA1 ? "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"
                       : f.option == OPT_HASH_MD5
                           ? "750c783e6ab0b503eaa86e310a5db738"
                           : "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    // Data and key are plain byte vectors, so a mismatch points at the HMAC itself and not at text
    // decoding.
    EXPECT_EQ(hmac_of(data, key), want);

    // A key longer than the 64-byte block is used as its digest.
    const Bytes long_key(100, 0xaa);
    // HMAC replaces a key longer than the block by its hash. The 100-byte key and its raw digest
    // of f.size bytes must therefore give the same result.
    Bytes key_digest(f.size);
    ASSERT_EQ(f.bytes_hash(key_digest.data(), long_key.data(), static_cast<int32_t>(long_key.size())), 0);
    EXPECT_EQ(hmac_of(data, long_key), hmac_of(data, key_digest));
}

TEST_P(DigestFamily, HmacHexSkipsSeparators) {
    const Bytes data = {0xde, 0xad, 0xbe, 0xef, 0x01};
    const Bytes key = {'J', 'e', 'f', 'e'};
    std::string out = out_buffer();
    // Colon, space, hyphen and newline are skipped and both cases are read. The texts decode to de
    // ad be ef 01 and to 4a 65 66 65, which is "Jefe".
    EXPECT_EQ(f.hmac_hex(out.data(), "DE:ad be-EF\n01", "4a 65:66-65"), 0);
    EXPECT_EQ(written(out), hmac_of(data, key));

    // An empty key text is a key of length 0; a lone last digit is dropped.
    EXPECT_EQ(f.hmac_hex(out.data(), "deadbeef01f", ""), 0);
    EXPECT_EQ(written(out), hmac_of(data, {}));
}

TEST_P(DigestFamily, LastErrorIsLeftAlone) {
    // A recording call leaves BAD_FLAG_ERROR behind; the family keeps it.
    ASSERT_EQ(HASH_Bytes(nullptr, 0, "", 0, 9), -BAD_FLAG_ERROR);
    EXPECT_EQ(f.add_bytes(0, u8("a"), 1), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.bytes_hash(nullptr, u8("a"), 1), BAD_PARAM_ERROR);
    std::string out = out_buffer();
    EXPECT_EQ(f.file_hex_hash(out.data(), "/nonexistent/file", "b"), OPEN_ERROR);
    // Even a successful call must not clear the recorded error, unlike the HASH_ and MAC_
    // functions, where success resets it to 0.
    EXPECT_EQ(f.string_hex_hash(out.data(), "abc"), 0);
    EXPECT_EQ(API_ErrorCode(), BAD_FLAG_ERROR);
}

// The row name becomes the suffix of the test name, so it must be unique and made of letters,
// digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Families, DigestFamily, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
