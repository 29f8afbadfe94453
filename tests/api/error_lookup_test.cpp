// Error texts and the thread's last error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "err/errors.hpp"
#include "local/thread_block.hpp"
#include "quelvor.h"

namespace {

// Returns the text for a code and checks that the reported count equals its length without the
// NUL. Use it for codes that have a text: otherwise nothing is written and the '#' filling has no
// NUL. max_chars must stay below 256 to leave room for the terminator.
std::string lookup(int32_t code, int32_t max_chars = 200) {
    char buf[256];
    std::memset(buf, '#', sizeof buf);
    const int32_t n = API_ErrorLookup(buf, max_chars, code);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf)) << "code " << code;
    return buf;
}

TEST(ErrorLookup, TextIsMessageThenName) {
    struct Case {
        int32_t code;
        const char* text;
    };
    // The sign does not matter: 33 and -33 give the same text, so a negative return value can be
    // looked up as it is.
    const Case cases[] = {
        {0, "OK, success, no error (SUCCESS_NO_ERROR)"},
        {33, "Invalid key length (BAD_KEY_LEN_ERROR)"},
        {-33, "Invalid key length (BAD_KEY_LEN_ERROR)"},
        {125, "Input data too short (TOO_SHORT_ERROR)"},
        {1024, "Not enough memory (MEMORY_ERROR)"},
        {9999, "Miscellaneous error (MISC_ERROR)"},
        {299, "PRNG: Catastrophic failure (PRNG_ERR_CATASTROPHIC)"},
        {-64, "Invalid context handle (INVALID_HANDLE_ERROR)"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(c.code), c.text) << "code " << c.code;
}

TEST(ErrorLookup, EveryCodeOfTheHeaderHasItsName) {
    struct Named {
        int32_t code;
        const char* name;
    };
// Yields the value and the spelling of one constant. The # operator takes the name before any
// macro expansion, so the text stays the name even for a #define.
#define ROW(n) {n, #n}
    const Named rows[] = {
        ROW(SUCCESS_NO_ERROR), ROW(OPEN_ERROR), ROW(CREATE_ERROR), ROW(READ_ERROR), ROW(WRITE_ERROR),
        ROW(BAD_LENGTH_ERROR), ROW(SHORT_BUF_ERROR), ROW(DECRYPT_ERROR), ROW(TOO_SHORT_ERROR),
        ROW(BAD_KEY_LEN_ERROR), ROW(BAD_BLK_LEN_ERROR), ROW(BAD_MODE_ERROR), ROW(NULL_ERROR),
        ROW(BAD_KEY_ERROR), ROW(BAD_IV_ERROR), ROW(WEAK_KEY_ERROR), ROW(INVALID_HANDLE_ERROR),
        ROW(MEMORY_ERROR), ROW(BAD_PARAM_ERROR), ROW(BAD_FORMAT_ERROR), ROW(EOF_ERROR),
        ROW(INVALID_DATA_ERROR), ROW(SIGNATURE_ERROR), ROW(TEST_FAILED_ERROR), ROW(BAD_FLAG_ERROR),
        ROW(WIPE_ERROR), ROW(MISC_ERROR), ROW(PRNG_ERR_FILE_OPEN), ROW(PRNG_ERR_FILE_CREATE),
        ROW(PRNG_ERR_FILE_READ), ROW(PRNG_ERR_FILE_WRITE), ROW(PRNG_ERR_FILE_LOCK), ROW(PRNG_ERR_UNINST),
        ROW(PRNG_ERR_TOOBIG), ROW(PRNG_ERR_FAILURE), ROW(PRNG_ERR_BADPARAM), ROW(PRNG_ERR_NOTAVAIL),
        ROW(PRNG_ERR_CATASTROPHIC),
    };
#undef ROW
    // Guards against a row dropped by accident; a new code needs its row and a higher count here.
    ASSERT_EQ(std::size(rows), 38u);
    for (const Named& r : rows) {
        const std::string text = lookup(r.code);
        // The parentheses make the whole name match, not just a part of a longer one.
        EXPECT_NE(text.find(std::string("(") + r.name + ")"), std::string::npos) << text;
    }
}

TEST(ErrorLookup, CodesWithoutTextWriteNothing) {
    // INT32_MIN is included because its magnitude does not fit in int32_t, so simple negation
    // would overflow.
    for (int32_t code : {77, 83, 84, 94, 5, 100, -77, INT32_MIN, INT32_MAX}) {
        char buf[16] = "untouched";
        EXPECT_EQ(API_ErrorLookup(buf, 15, code), 0) << code;
        EXPECT_STREQ(buf, "untouched") << code;
    }
}

TEST(ErrorLookup, SizeQueryAndCutting) {
    // A null buffer or a max_chars of 0 or less asks for the length: 22 characters of message, a
    // space and the 20-letter name in parentheses make 45.
    EXPECT_EQ(API_ErrorLookup(nullptr, 100, 64), 45);
    char buf[64];
    EXPECT_EQ(API_ErrorLookup(buf, 0, 64), 45);
    EXPECT_EQ(API_ErrorLookup(buf, -5, 64), 45);

    std::memset(buf, '#', sizeof buf);
    // max_chars does not count the NUL: ten characters fill 0 to 9, the NUL goes to index 10 and
    // index 11 must be untouched.
    EXPECT_EQ(API_ErrorLookup(buf, 10, 33), 10);
    EXPECT_STREQ(buf, "Invalid ke");
    EXPECT_EQ(buf[11], '#') << "wrote past max_chars + 1";

    const std::string full = "Invalid key length (BAD_KEY_LEN_ERROR)";
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(API_ErrorLookup(buf, static_cast<int32_t>(full.size()), 33), static_cast<int32_t>(full.size()));
    EXPECT_EQ(std::string(buf), full);
}

TEST(ErrorLookup, DoesNotTouchTheLastError) {
    // The state belongs to the thread and outlives a test, so it is cleared before a known value
    // is recorded.
    quelvor::error_reset();
    quelvor::error_record(-51);
    char buf[64];
    API_ErrorLookup(buf, 63, 33);
    // Code 5 has no text, so both the found and the not-found path are covered.
    API_ErrorLookup(buf, 63, 5);
    EXPECT_EQ(API_ErrorCode(), 51);
}

TEST(LastError, FirstRecordedValueWinsByMagnitude) {
    quelvor::error_reset();
    EXPECT_EQ(API_ErrorCode(), 0);
    // Zero does not take the place of the first error, so the -51 that follows is still kept.
    EXPECT_EQ(quelvor::error_record(0), 0);
    EXPECT_EQ(API_ErrorCode(), 0);
    EXPECT_EQ(quelvor::error_record(-51), -51);
    // The value is passed back even though it is not stored; 51 stays until error_reset.
    EXPECT_EQ(quelvor::error_record(64), 64);
    EXPECT_EQ(API_ErrorCode(), 51);
    EXPECT_EQ(API_ErrorCode(), 51) << "reading does not clear";
    quelvor::error_reset();
    quelvor::error_record(64);
    EXPECT_EQ(API_ErrorCode(), 64);
    quelvor::error_reset();
    quelvor::error_record(INT32_MIN);
    // The magnitude is 2 to the power 31, one more than int32_t can hold, so it is compared as
    // unsigned.
    EXPECT_EQ(static_cast<uint32_t>(API_ErrorCode()), 0x80000000u);
}

}  // namespace
