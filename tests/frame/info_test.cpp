// API_Version, API_CompileTime and API_ModuleName. The shared library's own
// values (its path, the .ver section, the reference value) are checked in
// tests/abi; here the rules every build follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.hpp"
#include "quelvor.h"
#include "rng/generator.hpp"

namespace {

// "Mmm dd yyyy hh:mm:ss", the day padded with a space.
bool is_build_text(const std::string& t) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
    if (t.size() != 20 || months.find(t.substr(0, 3)) % 3 != 0 || t[3] != ' ' || t[6] != ' ' || t[11] != ' ')
        return false;
    // A one-digit day must be padded with a space, so " 5" passes while "05" and " 0" do not;
    // two-digit days start with 1, 2 or 3.
    const bool day = (t[4] == ' ' && digit(5) && t[5] != '0') || (t[4] >= '1' && t[4] <= '3' && digit(5));
    return day && digit(7) && digit(8) && digit(9) && digit(10) && digit(12) && digit(13) && t[14] == ':' &&
           digit(15) && digit(16) && t[17] == ':' && digit(18) && digit(19);
}

TEST(Info, Version) { EXPECT_EQ(API_Version(), 440); }

TEST(Info, CompileTimeText) {
    char full[32];
    // 11 characters of date, a space and 8 of time make 20; the limit of 31 leaves the last byte
    // of full for a NUL.
    ASSERT_EQ(API_CompileTime(full, 31), 20);
    EXPECT_TRUE(is_build_text(full)) << full;
    EXPECT_EQ(API_CompileTime(full, 20), 20);  // exactly the length: all of it and the NUL
    EXPECT_TRUE(is_build_text(full)) << full;

    // A positive limit below 20 cuts the text and returns the count written. Zero or a negative
    // limit is a size query: it returns 20 and leaves the buffer alone.
    const struct {
        int32_t max_chars;
        int32_t result;
        bool writes;
    } kCases[] = {{3, 3, true}, {1, 1, true}, {19, 19, true}, {0, 20, false}, {-5, 20, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.max_chars);
        char buf[32];
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(API_CompileTime(buf, c.max_chars), c.result);
        if (c.writes) {
            // Building the string from buf stops at the first NUL, so this also proves that the
            // cut text is terminated right after its last character.
            EXPECT_EQ(std::string(buf), std::string(full, static_cast<std::size_t>(c.result)));
        } else {
            EXPECT_EQ(buf[0], 'Z');
        }
    }
    // A null buffer is a size query even with a positive limit.
    EXPECT_EQ(API_CompileTime(nullptr, 10), 20);
}

TEST(Info, ModuleNameTexts) {
    const std::string path = quelvor::platform::module_path();
    ASSERT_FALSE(path.empty());
    // Selector 0 gives the path of the running module, which differs from machine to machine, so
    // it is taken from the platform layer instead of being written out.
    const struct {
        uint32_t selector;
        std::string text;
    } kTexts[] = {{0, path}, {0x40, "X64"}};
    for (const auto& t : kTexts) {
        SCOPED_TRACE(t.selector);
        const int32_t length = static_cast<int32_t>(t.text.size());
        // Must hold the whole module path and its NUL, since the uncut call below expects the full
        // length.
        char buf[4200];
        EXPECT_EQ(API_ModuleName(nullptr, 100, t.selector), length);
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(API_ModuleName(buf, 0, t.selector), length);
        EXPECT_EQ(buf[0], 'Z');
        EXPECT_EQ(API_ModuleName(buf, sizeof buf - 1, t.selector), length);
        EXPECT_EQ(buf, t.text);
        for (int32_t cut : {1, 2, 5}) {
            // A cut only shows when it is shorter than the text: "X64" has three characters, so 1
            // and 2 are tried and 5 is skipped.
            if (cut >= length) continue;
            std::memset(buf, 'Z', sizeof buf);
            EXPECT_EQ(API_ModuleName(buf, cut, t.selector), cut);
            EXPECT_EQ(std::string(buf), t.text.substr(0, static_cast<std::size_t>(cut)));
        }
    }
}

// The number selectors write nothing, whatever the buffer; an unknown one is
// -83, and none of them touches the last error.
TEST(Info, ModuleNameNumbersWriteNothing) {
    unsigned char scratch[4];
    // Fails on purpose to leave a last error behind; otherwise the comparison at the end could
    // pass with zero on both sides.
    ASSERT_LT(CNV_BytesFromHexStr(scratch, sizeof scratch, nullptr), 0);
    const int32_t last_error = API_ErrorCode();
    // The unknown selectors include near misses: 0x41 follows the text selector 0x40, and 0xBEEF
    // is the lower half of 0xDEADBEEF, so the whole value has to match.
    const struct {
        uint32_t selector;
        bool known;
    } kSelectors[] = {{0xAB, true},  {0xFACE, true}, {0xFEED, true},       {0xFACADE, true}, {0xDEADBEEF, true},
                      {1, false},    {0x41, false},  {0xFFFFFFFF, false}, {0xBEEF, false}};
    for (const auto& s : kSelectors) {
        SCOPED_TRACE(s.selector);
        char buf[64];
        std::memset(buf, 'Z', sizeof buf);
        const int32_t r = API_ModuleName(buf, sizeof buf - 1, s.selector);
        if (!s.known) {
            EXPECT_EQ(r, -83);
        }
        // Compares all 64 bytes, so a lone NUL written anywhere in the buffer would be noticed.
        EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'Z'));
    }
    EXPECT_EQ(API_ModuleName(nullptr, 0, 0xAB), 130);
    EXPECT_EQ(API_ErrorCode(), last_error);
}

// 0xFEED and 0xFACE follow the calling thread's generator; 0xFACADE names its state.
TEST(Info, ModuleNameGeneratorDiagnostics) {
    // A new thread is needed because the test thread may already have drawn random bytes in an
    // earlier test. An ASSERT in here leaves only the lambda, and join keeps the test from ending
    // before the checks are done.
    std::thread([] {
        EXPECT_EQ(API_ModuleName(nullptr, 0, 0xFEED), 0) << "a thread that never drew random bytes";
        // Other threads may have generators already, so the count is taken as a baseline and only
        // the increase of one is checked.
        const int32_t instances = API_ModuleName(nullptr, 0, 0xFACE);
        unsigned char nonce[8];
        // The first draw on this thread sets up its generator; the counters read below depend on
        // it.
        ASSERT_EQ(RAN_Nonce(nonce, sizeof nonce), 0);
        EXPECT_GT(API_ModuleName(nullptr, 0, 0xFEED), 0);
        EXPECT_EQ(API_ModuleName(nullptr, 0, 0xFEED), static_cast<int32_t>(quelvor::rng_thread_state().reseed_counter));
        EXPECT_EQ(API_ModuleName(nullptr, 0, 0xFACE), instances + 1);
        // The export returns 32 bits, so only the low half of a 64-bit address can be compared.
        // rng_thread_state must be called on this same thread to name the same object.
        EXPECT_EQ(static_cast<uint32_t>(API_ModuleName(nullptr, 0, 0xFACADE)),
                  static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(&quelvor::rng_thread_state())));
    }).join();
}

}  // namespace
