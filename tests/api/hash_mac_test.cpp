// HASH_ and MAC_: digests and MACs chosen by an option word, the output
// rules, and which failures reach the thread's last error.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One algorithm of the option interface. size counts raw bytes, so abc has twice as many
// characters.
struct Digest {
    const char* name;
    std::uint32_t option;
    int32_t size;
    const char* abc;  // published digest of "abc"
};

// MD2 belongs here because it can hash, although MacOptions.Md2HasNoHmac shows that MAC_Bytes
// refuses it.
const Digest kDigests[] = {
    {"SHA1", OPT_HASH_SHA1, 20, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"MD5", OPT_HASH_MD5, 16, "900150983cd24fb0d6963f7d28e17f72"},
    {"MD2", OPT_HASH_MD2, 16, "da853b0d3f88d99b30283a69e6ded6bb"},
    {"SHA256", OPT_HASH_SHA256, 32, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA384", OPT_HASH_SHA384, 48,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"SHA512", OPT_HASH_SHA512, 64,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"SHA224", OPT_HASH_SHA224, 28, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"RMD160", OPT_HASH_RMD160, 20, "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
};

class HashByOption : public ::testing::TestWithParam<Digest> {
protected:
    const Digest& d = GetParam();
};

TEST_P(HashByOption, EveryInterfaceGivesThePublishedDigest) {
    EXPECT_EQ(HASH_Bytes(nullptr, 0, "abc", 3, d.option), d.size);  // size query writes nothing

    // The full buffer length, one more than the digest, is passed in. The result must be the
    // digest size and not the room offered, and the extra byte must stay 0xEE.
    Bytes raw(d.size + 1, 0xEE);
    EXPECT_EQ(HASH_Bytes(raw.data(), d.size + 1, "abc", 3, d.option), d.size);
    EXPECT_EQ(raw[d.size], 0xEE);
    raw.pop_back();
    EXPECT_EQ(qvtest::to_hex(raw), d.abc);

    std::string hex(2 * d.size + 1, 'x');
    // max_chars leaves out the NUL, so the string is one character longer than the limit passed.
    // For SHA1 that is 41 characters with a limit of 40.
    EXPECT_EQ(HASH_HexFromBytes(hex.data(), 2 * d.size, "abc", 3, d.option), 2 * d.size);
    EXPECT_STREQ(hex.c_str(), d.abc);
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 2 * d.size, "616263", d.option), 2 * d.size);
    EXPECT_STREQ(hex.c_str(), d.abc);
    // 0xFFF0 sets bits 4 to 15 and keeps the low four, which select the digest.
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 2 * d.size, "616263", d.option | 0xFFF0u), 2 * d.size);
    EXPECT_STREQ(hex.c_str(), d.abc);  // bits above the selector are ignored

    qvtest::TempDir dir;
    const std::string path = dir.write("abc", "abc");
    Bytes from_file(d.size);
    EXPECT_EQ(HASH_File(from_file.data(), d.size, path.c_str(), d.option), d.size);
    EXPECT_EQ(qvtest::to_hex(from_file), d.abc);
    EXPECT_EQ(HASH_HexFromFile(hex.data(), 2 * d.size, path.c_str(), d.option), 2 * d.size);
    EXPECT_STREQ(hex.c_str(), d.abc);
}

TEST_P(HashByOption, ShortOutputsAreTruncatedWithoutError) {
    Bytes raw(12, 0xEE);
    // The smallest digest here has 16 bytes, so a limit of 10 cuts every row. The return value is
    // the number of bytes written, not the full size.
    EXPECT_EQ(HASH_Bytes(raw.data(), 10, "abc", 3, d.option), 10);
    EXPECT_EQ(qvtest::to_hex(raw.data(), 10), std::string(d.abc, 20));
    EXPECT_EQ(raw[10], 0xEE);

    // max_chars 2L writes all; 2L - 1 writes L - 1 whole bytes; 1 writes none.
    const int32_t full = 2 * d.size;
    std::string hex(full + 2, 'x');
    // For SHA1 the limit is 39: a byte needs two digits, so 38 are written and the NUL lands on
    // index 38. The comparison covers 39 characters to include that NUL.
    EXPECT_EQ(HASH_HexFromBytes(hex.data(), full - 1, "abc", 3, d.option), full - 2);
    EXPECT_EQ(hex.substr(0, full - 1), std::string(d.abc, full - 2) + '\0');
    // One character has no room for a byte, so the result is an empty string, with the NUL still
    // written.
    EXPECT_EQ(HASH_HexFromBytes(hex.data(), 1, "abc", 3, d.option), 0);
    EXPECT_EQ(hex[0], '\0');
    // A null output, or a limit of 0 or less, is a size query and returns the full hex length,
    // without the NUL.
    EXPECT_EQ(HASH_HexFromBytes(nullptr, 100, "abc", 3, d.option), full);
    EXPECT_EQ(HASH_HexFromBytes(hex.data(), 0, "abc", 3, d.option), full);
    EXPECT_EQ(HASH_HexFromBytes(hex.data(), -5, "abc", 3, d.option), full);
}

INSTANTIATE_TEST_SUITE_P(Digests, HashByOption, ::testing::ValuesIn(kDigests),
                         [](const ::testing::TestParamInfo<Digest>& info) { return std::string(info.param.name); });

// The published RIPEMD-160 and MD2 messages reach their cores through HASH_Bytes.
TEST(HashBytes, PublishedVectorsThroughTheOptionInterface) {
    struct Source {
        const char* file;
        std::uint32_t option;
    };
    for (const Source& s : {Source{"digest/rmd160.vec", OPT_HASH_RMD160}, Source{"digest/md2.vec", OPT_HASH_MD2}}) {
        for (const auto& r : qvtest::load_vec(s.file)) {
            SCOPED_TRACE(r.where());
            Bytes in = r.bytes("In");
            // Long messages are stored as a short piece and a count: "ab" with Repeat 3 stands for
            // "ababab".
            if (r.has("Repeat")) {
                // The piece is copied first because a vector must not be given a range of itself
                // to insert, and in is emptied before it is filled again.
                const Bytes once = in;
                in.clear();
                for (long long i = 0; i < r.number("Repeat"); ++i) in.insert(in.end(), once.begin(), once.end());
            }
            const Bytes want = r.bytes("Out");
            // Sized from the expected output, so the returned size must match the vector's length
            // as well as its bytes.
            Bytes got(want.size());
            ASSERT_EQ(HASH_Bytes(got.data(), static_cast<int32_t>(got.size()), in.data(),
                                 static_cast<int32_t>(in.size()), s.option),
                      static_cast<int32_t>(want.size()));
            EXPECT_EQ(got, want);
        }
    }
}

TEST(HashBytes, NullDataWithLengthZeroIsTheEmptyMessage) {
    std::string hex(41, 'x');
    // Null data is accepted because the length is 0; with length 1 or 3 the same pointer gives
    // BAD_PARAM_ERROR.
    EXPECT_EQ(HASH_HexFromBytes(hex.data(), 40, nullptr, 0, OPT_HASH_SHA1), 40);
    EXPECT_STREQ(hex.c_str(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 40, "", OPT_HASH_SHA1), 40);
    EXPECT_STREQ(hex.c_str(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(HashOptions, InvalidSelectorsAreRecordedAsBadFlag) {
    qvtest::TempDir dir;
    const std::string path = dir.write("f", "data");
    // The values 8 to 15 fit in the four selector bits but name no digest. Every HASH_ and MAC_
    // function must refuse them before writing any output.
    for (std::uint32_t option = 8; option < 16; ++option) {
        SCOPED_TRACE(option);
        Bytes raw(64, 0xEE);
        std::string hex(10, 'x');
        EXPECT_EQ(HASH_Bytes(raw.data(), 64, "abc", 3, option), -BAD_FLAG_ERROR);
        EXPECT_EQ(API_ErrorCode(), BAD_FLAG_ERROR);
        // The file has to exist here: opening comes before the selector check, so a missing file
        // would give OPEN_ERROR instead.
        EXPECT_EQ(HASH_File(raw.data(), 64, path.c_str(), option), -BAD_FLAG_ERROR);
        EXPECT_EQ(HASH_HexFromBytes(hex.data(), 9, "abc", 3, option), -BAD_FLAG_ERROR);
        EXPECT_EQ(HASH_HexFromFile(hex.data(), 9, path.c_str(), option), -BAD_FLAG_ERROR);
        EXPECT_EQ(HASH_HexFromHex(hex.data(), 9, "6162", option), -BAD_FLAG_ERROR);
        EXPECT_EQ(MAC_Bytes(raw.data(), 64, "abc", 3, "k", 1, option), -BAD_FLAG_ERROR);
        EXPECT_EQ(MAC_HexFromBytes(hex.data(), 9, "abc", 3, "k", 1, option), -BAD_FLAG_ERROR);
        EXPECT_EQ(MAC_HexFromHex(hex.data(), 9, "6162", "6b6b", option), -BAD_FLAG_ERROR);
        EXPECT_EQ(API_ErrorCode(), BAD_FLAG_ERROR);
        EXPECT_EQ(raw, Bytes(64, 0xEE));
        EXPECT_EQ(hex, std::string(10, 'x'));
    }
}

TEST(MacOptions, Md2HasNoHmac) {
    Bytes raw(16);
    // Shows that the option is valid for hashing, so the refusal on the next line comes from the
    // MAC side.
    EXPECT_EQ(HASH_Bytes(raw.data(), 16, "abc", 3, OPT_HASH_MD2), 16);
    EXPECT_EQ(MAC_Bytes(raw.data(), 16, "abc", 3, "key", 3, OPT_HASH_MD2), -BAD_FLAG_ERROR);
    EXPECT_EQ(API_ErrorCode(), BAD_FLAG_ERROR);
}

TEST(MacOptions, UnsupportedCmacOptionGivesCode83) {
    Bytes raw(16, 0xEE);
    const Bytes key(16, 0x2b);
    // This option has its own error code, separate from the BAD_FLAG_ERROR that a bad digest
    // selector gives. It is recorded too, and the output stays untouched.
    EXPECT_EQ(MAC_Bytes(raw.data(), 16, "abc", 3, key.data(), 16, 0x104), -NOT_SUPPORTED_CODE);
    EXPECT_EQ(API_ErrorCode(), NOT_SUPPORTED_CODE);
    EXPECT_EQ(raw, Bytes(16, 0xEE));
}

TEST(MacBytes, RipemdHmacAndTruncation) {
    // RFC 2286 case 2.
    Bytes mac(21, 0xEE);
    // The limit of 21 exceeds the 20-byte MAC, so 20 is returned and the guard byte survives. The
    // lengths 28 and 4 count the message and "Jefe" without their NULs.
    EXPECT_EQ(MAC_Bytes(mac.data(), 21, "what do ya want for nothing?", 28, "Jefe", 4, OPT_HASH_RMD160), 20);
    EXPECT_EQ(qvtest::to_hex(mac.data(), 20), "dda6c0213a485a9e24f4742064a7f033b43c4069");
    EXPECT_EQ(mac[20], 0xEE);
    EXPECT_EQ(MAC_Bytes(nullptr, 0, "x", 1, "k", 1, OPT_HASH_RMD160), 20);

    Bytes cut(7, 0xEE);
    // A short buffer gets the first bytes of the same MAC and no error is given; the byte after
    // the fifth must keep its filling.
    EXPECT_EQ(MAC_Bytes(cut.data(), 5, "what do ya want for nothing?", 28, "Jefe", 4, OPT_HASH_RMD160), 5);
    EXPECT_EQ(qvtest::to_hex(cut.data(), 5), "dda6c0213a");
    EXPECT_EQ(cut[5], 0xEE);

    std::string hex(41, 'x');
    EXPECT_EQ(MAC_HexFromBytes(hex.data(), 40, "what do ya want for nothing?", 28, "Jefe", 4, OPT_HASH_RMD160), 40);
    EXPECT_STREQ(hex.c_str(), "dda6c0213a485a9e24f4742064a7f033b43c4069");
    // The odd limit of 11 is rounded down to whole bytes: 10 digits, which are the first 5 bytes
    // of the MAC.
    EXPECT_EQ(MAC_HexFromBytes(hex.data(), 11, "what do ya want for nothing?", 28, "Jefe", 4, OPT_HASH_RMD160), 10);
    EXPECT_STREQ(hex.c_str(), "dda6c0213a");
    // The size query answers in characters for the hex functions: 64 bytes make 128.
    EXPECT_EQ(MAC_HexFromBytes(nullptr, 0, "x", 1, "k", 1, OPT_HASH_SHA512), 128);
}

TEST(MacBytes, EmptyKeyIsAllowedWhenNotNull) {
    // HMAC-SHA-256 of "abc" under an empty key (Python's hmac module).
    std::string hex(65, 'x');
    EXPECT_EQ(MAC_HexFromBytes(hex.data(), 64, "abc", 3, "", 0, OPT_HASH_SHA256), 64);
    EXPECT_STREQ(hex.c_str(), "fd7adb152c05ef80dccf50a1fa4c05d5a3ec6da95575fc312ae7c5d091836351");
    // A null key is refused even with length 0, while a null message with length 0 is accepted.
    // Callers without a key must pass a pointer that is not null.
    EXPECT_EQ(MAC_Bytes(nullptr, 0, "abc", 3, nullptr, 0, OPT_HASH_SHA256), -BAD_PARAM_ERROR);
}

TEST(MacHexFromHex, DecodesStrictlyAndMatchesMacFromBytes) {
    std::string want(41, 'x'), got(41, 'x');
    ASSERT_EQ(MAC_HexFromBytes(want.data(), 40, "what do ya want for nothing?", 28, "Jefe", 4, OPT_HASH_SHA1), 40);
    // The first text spells the 28-byte message and "4A656665" spells "Jefe", with upper-case
    // digits accepted.
    EXPECT_EQ(MAC_HexFromHex(got.data(), 40, "7768617420646f2079612077616e7420666f72206e6f7468696e673f", "4A656665",
                             OPT_HASH_SHA1),
              40);
    EXPECT_EQ(got, want);
    EXPECT_STREQ(got.c_str(), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // An empty message text is the empty message.
    ASSERT_EQ(MAC_HexFromBytes(want.data(), 40, nullptr, 0, "Jefe", 4, OPT_HASH_SHA1), 40);
    EXPECT_EQ(MAC_HexFromHex(got.data(), 40, "", "4a656665", OPT_HASH_SHA1), 40);
    EXPECT_EQ(got, want);
}

// Failures after the argument checks are recorded; each row leaves its code.
TEST(MacHexFromHex, TextErrorsInOrder) {
    struct Row {
        const char* message;
        const char* key;
        int32_t code;
    };
    // The key is judged before the message: "000" with key "zz" reports the key's
    // BAD_FORMAT_ERROR. A key text of fewer than two digits holds no byte and gives
    // BAD_KEY_LEN_ERROR, while the odd "abc" is a format error. For the message, an odd length
    // gives INVALID_DATA_ERROR and a character that is not a digit gives BAD_FORMAT_ERROR.
    const Row rows[] = {
        {"00", "", BAD_KEY_LEN_ERROR},       {"00", "a", BAD_KEY_LEN_ERROR},   {"0", "", BAD_KEY_LEN_ERROR},
        {"00", "abc", BAD_FORMAT_ERROR},     {"00", "zz", BAD_FORMAT_ERROR},   {"000", "zz", BAD_FORMAT_ERROR},
        {"00", "4a 6", BAD_FORMAT_ERROR},    {"000", "4a65", INVALID_DATA_ERROR}, {"0g", "4a65", BAD_FORMAT_ERROR},
        {"00 1", "4a65", BAD_FORMAT_ERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.message) + " / " + r.key);
        std::string hex(41, 'x');
        EXPECT_EQ(MAC_HexFromHex(hex.data(), 40, r.message, r.key, OPT_HASH_SHA1), -r.code);
        EXPECT_EQ(API_ErrorCode(), r.code);
        // No failure may leave part of a MAC or even a NUL in the output.
        EXPECT_EQ(hex, std::string(41, 'x'));
    }
}

TEST(HashHexFromHex, TextErrors) {
    std::string hex(41, 'x');
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 40, "61626", OPT_HASH_SHA1), -INVALID_DATA_ERROR);
    EXPECT_EQ(API_ErrorCode(), INVALID_DATA_ERROR);
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 40, "6g", OPT_HASH_SHA1), -BAD_FORMAT_ERROR);
    EXPECT_EQ(API_ErrorCode(), BAD_FORMAT_ERROR);
    // The length is checked before the characters: "61 62" has five and fails as odd, while "61 6"
    // has an even four and fails on the space. Separators are not skipped here, unlike in the
    // HmacHex functions.
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 40, "61 62", OPT_HASH_SHA1), -INVALID_DATA_ERROR);
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 40, "61 6", OPT_HASH_SHA1), -BAD_FORMAT_ERROR);
    EXPECT_EQ(hex, std::string(41, 'x'));
    EXPECT_EQ(HASH_HexFromHex(hex.data(), 40, "6A6b6C", OPT_HASH_SHA1), 40);  // both cases
    std::string want(41, 'x');
    // 6A, 6b and 6C are the letters j, k and l, so the hex text and the plain bytes must agree.
    EXPECT_EQ(HASH_HexFromBytes(want.data(), 40, "jkl", 3, OPT_HASH_SHA1), 40);
    EXPECT_EQ(hex, want);
}

// The exports' own argument checks return BAD_PARAM_ERROR without recording it,
// after clearing what was recorded before.
TEST(HashApiArguments, BadParamIsReturnedButNotRecorded) {
    Bytes raw(64);
    std::string hex(129, 'x');
    // Each entry breaks one argument rule. The lambdas share raw and hex by reference, so one
    // comparison after the loop proves that no call wrote to them.
    const std::function<int32_t()> calls[] = {
        [&] { return HASH_Bytes(raw.data(), 64, "abc", -1, 0); },
        [&] { return HASH_Bytes(raw.data(), 64, nullptr, 1, 0); },
        [&] { return HASH_HexFromBytes(hex.data(), 128, "abc", -1, 0); },
        [&] { return HASH_HexFromBytes(hex.data(), 128, nullptr, 3, 0); },
        [&] { return HASH_File(raw.data(), 64, nullptr, 0); },
        [&] { return HASH_File(raw.data(), 64, "", 0); },
        [&] { return HASH_HexFromFile(hex.data(), 128, nullptr, 0); },
        [&] { return HASH_HexFromFile(hex.data(), 128, "", 0); },
        [&] { return HASH_HexFromHex(hex.data(), 128, nullptr, 0); },
        [&] { return MAC_Bytes(raw.data(), 64, "abc", -1, "k", 1, 0); },
        [&] { return MAC_Bytes(raw.data(), 64, nullptr, 3, "k", 1, 0); },
        [&] { return MAC_Bytes(raw.data(), 64, "abc", 3, nullptr, 0, 0); },
        [&] { return MAC_Bytes(raw.data(), 64, "abc", 3, "k", -1, 0); },
        [&] { return MAC_Bytes(raw.data(), 64, "abc", 3, nullptr, 16, OPT_CMAC_AES128); },
        [&] { return MAC_HexFromBytes(hex.data(), 128, "abc", -1, "k", 1, 0); },
        [&] { return MAC_HexFromBytes(hex.data(), 128, nullptr, 3, "k", 1, 0); },
        [&] { return MAC_HexFromBytes(hex.data(), 128, "abc", 3, nullptr, 0, 0); },
        [&] { return MAC_HexFromBytes(hex.data(), 128, "abc", 3, "k", -1, 0); },
        [&] { return MAC_HexFromHex(hex.data(), 128, nullptr, "6b6b", 0); },
        [&] { return MAC_HexFromHex(hex.data(), 128, "00", nullptr, 0); },
    };
    // Numbers the calls in the failure output, since the lambdas have no names.
    int row = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(row++);
        // Puts an error in place before each call. The 0 read afterwards then shows both that the
        // old value was cleared and that BAD_PARAM_ERROR was not stored.
        ASSERT_EQ(HASH_Bytes(nullptr, 0, "", 0, 15), -BAD_FLAG_ERROR);  // something to clear
        EXPECT_EQ(call(), -BAD_PARAM_ERROR);
        EXPECT_EQ(API_ErrorCode(), 0);
    }
    EXPECT_EQ(raw, Bytes(64));
    EXPECT_EQ(hex, std::string(129, 'x'));
}

TEST(HashApi, SuccessClearsTheLastError) {
    ASSERT_EQ(HASH_Bytes(nullptr, 0, "", 0, 15), -BAD_FLAG_ERROR);
    // Empty message, empty key and no output are all valid together: this is a size query that
    // succeeds with 20 and so clears the error set above.
    EXPECT_EQ(MAC_Bytes(nullptr, 0, "", 0, "", 0, OPT_HASH_SHA1), 20);
    EXPECT_EQ(API_ErrorCode(), 0);
}

TEST(HashFile, OpenIsTriedBeforeTheSelector) {
    qvtest::TempDir dir;
    Bytes raw(20, 0xEE);
    // Selector 9 is invalid as well, so OPEN_ERROR shows which of the two problems is met first.
    EXPECT_EQ(HASH_File(raw.data(), 20, dir.file("missing").c_str(), 9), -OPEN_ERROR);
    EXPECT_EQ(API_ErrorCode(), OPEN_ERROR);
    std::string hex(41, 'x');
    EXPECT_EQ(HASH_HexFromFile(hex.data(), 40, dir.file("missing").c_str(), 0), -OPEN_ERROR);
    EXPECT_EQ(raw, Bytes(20, 0xEE));
    EXPECT_EQ(hex, std::string(41, 'x'));
}

TEST(HashFile, TextOptionReadsCrLfAsLf) {
    qvtest::TempDir dir;
    // Text mode should see "one\ntwo\n", eight bytes: each CRLF becomes LF, and the 0x1a byte and
    // what follows are dropped.
    const std::string path = dir.write("t.txt", std::string("one\r\ntwo\r\n\x1a") + "ignored");
    std::string text(41, 'x'), lf(41, 'x'), binary(41, 'x'), raw_file(41, 'x');
    EXPECT_EQ(HASH_HexFromFile(text.data(), 40, path.c_str(), OPT_FILE_TEXT | OPT_HASH_SHA1), 40);
    EXPECT_EQ(HASH_HexFromBytes(lf.data(), 40, "one\ntwo\n", 8, OPT_HASH_SHA1), 40);
    EXPECT_EQ(text, lf);
    const std::string content = qvtest::read_file(path);
    // Without OPT_FILE_TEXT the digest must cover the file exactly as stored, with CR bytes, 0x1a
    // and the tail.
    EXPECT_EQ(HASH_HexFromFile(binary.data(), 40, path.c_str(), OPT_HASH_SHA1), 40);
    EXPECT_EQ(HASH_HexFromBytes(raw_file.data(), 40, content.data(), static_cast<int32_t>(content.size()),
                                OPT_HASH_SHA1),
              40);
    EXPECT_EQ(binary, raw_file);
    // Confirms that the option made a difference; equal digests would mean the mode had no effect.
    EXPECT_NE(binary, text);
}

// A file that opens but cannot be read (a directory) is a read error, never
// the digest of what was read before the failure.
TEST(HashFile, ReadErrorIsReported) {
    const std::string unreadable = qvtest::unreadable_file();
    // Skips the test where the system has no such file, so the result shows as skipped and not as
    // passed.
    if (unreadable.empty()) GTEST_SKIP() << "no file here opens and then fails to read";
    Bytes raw(20, 0xEE);
    std::string hex(41, 'x');
    // Both read modes must report the failure. The cast gives the two list entries one type, which
    // the braced list in the loop needs.
    for (std::uint32_t mode : {0u, static_cast<std::uint32_t>(OPT_FILE_TEXT)}) {
        EXPECT_EQ(HASH_File(raw.data(), 20, unreadable.c_str(), mode), -READ_ERROR);
        EXPECT_EQ(API_ErrorCode(), READ_ERROR);
        EXPECT_EQ(HASH_HexFromFile(hex.data(), 40, unreadable.c_str(), mode), -READ_ERROR);
        EXPECT_EQ(API_ErrorCode(), READ_ERROR);
    }
    EXPECT_EQ(raw, Bytes(20, 0xEE));
    EXPECT_EQ(hex, std::string(41, 'x'));
}

// A directory is not a file: it does not open, in either mode.
TEST(HashFile, DirectoryIsAnOpenError) {
    qvtest::TempDir dir;
    Bytes raw(20, 0xEE);
    std::string hex(41, 'x');
    for (std::uint32_t mode : {0u, static_cast<std::uint32_t>(OPT_FILE_TEXT)}) {
        // OPEN_ERROR is expected here, where a file that opens and then fails gives READ_ERROR, so
        // callers can tell the two apart.
        EXPECT_EQ(HASH_File(raw.data(), 20, dir.path().c_str(), mode), -OPEN_ERROR);
        EXPECT_EQ(API_ErrorCode(), OPEN_ERROR);
        EXPECT_EQ(HASH_HexFromFile(hex.data(), 40, dir.path().c_str(), mode), -OPEN_ERROR);
        EXPECT_EQ(API_ErrorCode(), OPEN_ERROR);
    }
    // Compared once after both modes, since a write by any of the calls would still show here.
    EXPECT_EQ(raw, Bytes(20, 0xEE));
    EXPECT_EQ(hex, std::string(41, 'x'));
}

}  // namespace
