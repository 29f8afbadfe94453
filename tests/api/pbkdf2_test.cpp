// PBKDF2 through PBE_Kdf2 and PBE_Kdf2Hex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t option_of(const std::string& section) {
    if (section == "SHA-1") return OPT_HASH_SHA1;
    if (section == "SHA-224") return OPT_HASH_SHA224;
    if (section == "SHA-256") return OPT_HASH_SHA256;
    if (section == "SHA-384") return OPT_HASH_SHA384;
    if (section == "SHA-512") return OPT_HASH_SHA512;
    ADD_FAILURE() << "unknown section " << section;
    // The function must return something after the failure is recorded. 15 is a selector that the
    // table of refused arguments expects to be rejected, so the derivation will not go through
    // under some other hash.
    return 15;
}

// PBE_Kdf2 refuses null pointers even for empty inputs.
const unsigned char* nonnull(const Bytes& v) {
    static const unsigned char none = 0;
    return v.empty() ? &none : v.data();
}

// The size of out is the key length asked for, so a caller picks the length by sizing the vector
// first. The result is 0 on success or a positive error code, with no negation as in the PAD_
// calls.
int32_t kdf2(Bytes& out, const Bytes& password, const Bytes& salt, int32_t count, std::uint32_t options) {
    return PBE_Kdf2(out.data(), static_cast<int32_t>(out.size()), nonnull(password),
                    static_cast<int32_t>(password.size()), nonnull(salt), static_cast<int32_t>(salt.size()), count,
                    options);
}

const Bytes kPassword = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
// The hex tests below pass the same salt as the text 73616C74.
const Bytes kSalt = {'s', 'a', 'l', 't'};

TEST(Pbkdf2, PublishedAndGeneratedVectors) {
    const auto records = qvtest::load_vec("digest/pbkdf2.vec");
    // Without a minimum, a file that yielded no records would let the loop run zero times and the
    // test pass.
    ASSERT_GE(records.size(), 5u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.where());
        // The expected output also sets how many key bytes are requested, so the records may
        // differ in length.
        const Bytes want = r.bytes("Out");
        Bytes out(want.size(), 0xEE);
        ASSERT_EQ(kdf2(out, r.bytes("Password"), r.bytes("Salt"), static_cast<int32_t>(r.number("Count")),
                       option_of(r.section)),
                  0);
        EXPECT_EQ(qvtest::to_hex(out), qvtest::to_hex(want));
    }
}

// PBKDF2 builds its key from blocks as long as the hash, 20 bytes for SHA-1. A 25-byte key needs a
// second block and uses 5 bytes of it, which must not alter the first.
TEST(Pbkdf2, LongerKeyExtendsTheShorter) {
    Bytes k20(20), k25(25);
    ASSERT_EQ(kdf2(k20, kPassword, kSalt, 2, OPT_HASH_SHA1), 0);
    ASSERT_EQ(kdf2(k25, kPassword, kSalt, 2, OPT_HASH_SHA1), 0);
    EXPECT_TRUE(std::equal(k20.begin(), k20.end(), k25.begin()));
}

// This leniency belongs to the byte interface. PBE_Kdf2Hex refuses a count of 0, as its table of
// refused arguments shows.
TEST(Pbkdf2, CountZeroActsAsOne) {
    Bytes zero(32), one(32);
    ASSERT_EQ(kdf2(zero, kPassword, kSalt, 0, OPT_HASH_SHA256), 0);
    ASSERT_EQ(kdf2(one, kPassword, kSalt, 1, OPT_HASH_SHA256), 0);
    EXPECT_EQ(zero, one);
}

TEST(Pbkdf2, HigherOptionBitsAreIgnored) {
    Bytes plain(20), flagged(20);
    ASSERT_EQ(kdf2(plain, kPassword, kSalt, 3, OPT_HASH_SHA1), 0);
    // 0x1230 has its four lowest bits clear, so it does not disturb the range in which the
    // selectors such as 8 and 15 lie.
    ASSERT_EQ(kdf2(flagged, kPassword, kSalt, 3, OPT_HASH_SHA1 | OPT_FILE_TEXT | 0x1230), 0);
    EXPECT_EQ(plain, flagged);
}

TEST(Pbkdf2, RefusedArgumentsLeaveTheOutputAlone) {
    struct Row {
        const char* what;
        int32_t length, password_length, salt_length, count;
        std::uint32_t options;
        int32_t code;
    };
    // Each row spoils one argument and keeps the rest valid, so the code can be traced to that
    // argument. The output buffer is 16 bytes long in all of them, whatever length the row claims.
    const Row rows[] = {
        {"MD5", 16, 8, 4, 1, OPT_HASH_MD5, BAD_PARAM_ERROR},
        {"MD2", 16, 8, 4, 1, OPT_HASH_MD2, BAD_PARAM_ERROR},
        {"RIPEMD-160", 16, 8, 4, 1, OPT_HASH_RMD160, BAD_PARAM_ERROR},
        {"selector 8", 16, 8, 4, 1, 8, BAD_PARAM_ERROR},
        {"selector 15", 16, 8, 4, 1, 15, BAD_PARAM_ERROR},
        {"key length 0", 0, 8, 4, 1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"negative key length", -1, 8, 4, 1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"negative password length", 16, -1, 4, 1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"negative salt length", 16, 8, -1, 1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"negative count", 16, 8, 4, -1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Bytes out(16, 0xEE);
        // The export is called directly because kdf2 takes its lengths from vectors and could not
        // pass a negative one.
        EXPECT_EQ(PBE_Kdf2(out.data(), r.length, kPassword.data(), r.password_length, kSalt.data(), r.salt_length,
                           r.count, r.options),
                  r.code);
        EXPECT_EQ(out, Bytes(16, 0xEE));
    }
    Bytes out(16, 0xEE);
    EXPECT_EQ(PBE_Kdf2(nullptr, 16, kPassword.data(), 8, kSalt.data(), 4, 1, 0), NULL_ERROR);
    // Length 0 does not excuse a null password, and the next line shows the same for the salt.
    // This is the rule that makes nonnull necessary.
    EXPECT_EQ(PBE_Kdf2(out.data(), 16, nullptr, 0, kSalt.data(), 4, 1, 0), NULL_ERROR);
    EXPECT_EQ(PBE_Kdf2(out.data(), 16, kPassword.data(), 8, nullptr, 0, 1, 0), NULL_ERROR);
    // A missing pointer is reported before a bad length or option.
    EXPECT_EQ(PBE_Kdf2(nullptr, 0, kPassword.data(), -1, kSalt.data(), 4, -1, OPT_HASH_MD5), NULL_ERROR);
    EXPECT_EQ(out, Bytes(16, 0xEE));
}

std::string upper_hex(const Bytes& b) {
    std::string s = qvtest::to_hex(b);
    // The lambda takes an unsigned char because std::toupper is undefined for negative values
    // other than EOF, which a plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

TEST(Pbkdf2Hex, UpperCaseKeyThatMatchesTheByteInterface) {
    Bytes key(25);
    ASSERT_EQ(kdf2(key, kPassword, kSalt, 4, OPT_HASH_SHA1), 0);
    // 25 key bytes make 50 digits, the terminator goes to index 50, and index 51 is a guard that
    // must keep its 'x'.
    std::string out(52, 'x');
    EXPECT_EQ(PBE_Kdf2Hex(out.data(), 50, 25, "password", "73616C74", 4, OPT_HASH_SHA1), 0);  // max_chars exactly 2n
    // Adding '\0' makes the expected string 51 characters long, so the comparison covers the
    // terminator as well as the digits.
    EXPECT_EQ(out.substr(0, 51), upper_hex(key) + '\0');
    EXPECT_EQ(out[51], 'x');
    EXPECT_NE(upper_hex(key), qvtest::to_hex(key));  // there are letters to tell the case by

    // An empty salt text is an empty salt.
    Bytes unsalted(20);
    ASSERT_EQ(kdf2(unsalted, kPassword, {}, 2, OPT_HASH_SHA512), 0);
    EXPECT_EQ(PBE_Kdf2Hex(out.data(), 51, 20, "password", "", 2, OPT_HASH_SHA512), 0);
    // The buffer still holds the end of the longer key from before. Comparing as C strings stops
    // at the new terminator after 40 digits.
    EXPECT_STREQ(out.c_str(), upper_hex(unsalted).c_str());
}

TEST(Pbkdf2Hex, RefusedArguments) {
    struct Row {
        const char* what;
        int32_t max_chars, length;
        const char* salt;
        int32_t count;
        std::uint32_t options;
        int32_t code;
    };
    // A 20-byte key needs 40 characters, so 39 is one short and 40 is enough, the terminator not
    // being counted. For the huge key, twice 0x7FFFFFFF does not fit in a signed 32-bit integer;
    // wrapped, it would be -2 and seem to fit, yet the short-buffer code is required.
    const Row rows[] = {
        {"one char short", 39, 20, "73616c74", 1, OPT_HASH_SHA1, SHORT_BUF_ERROR},
        {"max_chars 0", 0, 20, "73616c74", 1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"key length 0", 40, 0, "73616c74", 1, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"count 0", 40, 20, "73616c74", 0, OPT_HASH_SHA1, BAD_PARAM_ERROR},
        {"odd salt", 40, 20, "73616c7", 1, OPT_HASH_SHA1, BAD_FORMAT_ERROR},
        {"space in salt", 40, 20, "7361 6c74", 1, OPT_HASH_SHA1, BAD_FORMAT_ERROR},
        {"separator in salt", 40, 20, "73:61:6c:74", 1, OPT_HASH_SHA1, BAD_FORMAT_ERROR},
        {"not hex", 40, 20, "zz", 1, OPT_HASH_SHA1, BAD_FORMAT_ERROR},
        {"MD5", 40, 20, "73616c74", 1, OPT_HASH_MD5, BAD_PARAM_ERROR},
        {"huge key", 40, 0x7FFFFFFF, "73616c74", 1, OPT_HASH_SHA1, SHORT_BUF_ERROR},
        // Two faults at once: the earlier check decides.
        {"short buffer before bad salt", 39, 20, "zz", 1, OPT_HASH_SHA1, SHORT_BUF_ERROR},
        {"bad salt before bad option", 40, 20, "zz", 1, OPT_HASH_MD5, BAD_FORMAT_ERROR},
        {"count before short buffer", 10, 20, "73616c74", 0, OPT_HASH_SHA1, BAD_PARAM_ERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string out(41, 'x');
        EXPECT_EQ(PBE_Kdf2Hex(out.data(), r.max_chars, r.length, "password", r.salt, r.count, r.options), r.code);
        // The buffer is compared over its full length, terminator place included, so a refused
        // call may not even write an empty string.
        EXPECT_EQ(out, std::string(41, 'x'));
    }
    std::string out(41, 'x');
    EXPECT_EQ(PBE_Kdf2Hex(nullptr, 40, 20, "password", "00", 1, 0), NULL_ERROR);
    EXPECT_EQ(PBE_Kdf2Hex(out.data(), 40, 20, nullptr, "00", 1, 0), NULL_ERROR);
    EXPECT_EQ(PBE_Kdf2Hex(out.data(), 40, 20, "password", nullptr, 1, 0), NULL_ERROR);
}

TEST(Pbkdf2, LastErrorIsLeftAlone) {
    // This failing call from another family plants a known last error. The failure and the success
    // that follow must both leave it, though the failure returns a different code.
    ASSERT_EQ(HASH_Bytes(nullptr, 0, "", 0, 9), -BAD_FLAG_ERROR);
    Bytes out(20);
    EXPECT_EQ(kdf2(out, kPassword, kSalt, 1, OPT_HASH_MD5), BAD_PARAM_ERROR);
    EXPECT_EQ(kdf2(out, kPassword, kSalt, 1, OPT_HASH_SHA1), 0);
    EXPECT_EQ(API_ErrorCode(), BAD_FLAG_ERROR);
}

}  // namespace
