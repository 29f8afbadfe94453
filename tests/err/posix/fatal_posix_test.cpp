// The fatal report's POSIX forms: the options file and its parser, and the
// message line on standard error.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "err/errors.hpp"
#include "err/memory.hpp"
#include "quelvor.h"
#include "platform/posix/options.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

namespace pf = quelvor::platform;

TEST(FatalPosix, MessageLineOnStandardError) {
    qvtest::ReportOptions opt({.no_error_log = 1});
    // Capturing has to start before the report, or the line would go to the real standard error.
    testing::internal::CaptureStderr();
    quelvor::report_fatal("Failed Known Answer Test for SHA-1", 0xC0001F46);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quelvorlib: Failed Known Answer Test for SHA-1\n");
}

TEST(FatalPosix, OptionsParsing) {
    pf::Options o;
    // Spaces around key and value and the CR are dropped, the space inside "/tmp/x y" stays, and
    // the comment and the unknown key are skipped.
    const char text[] = "# comment\n NoMessageBox = 7 \r\nNoErrorLog=garbage\nErrorLogDir=/tmp/x y\nOther=1\n";
    pf::options_parse(text, sizeof text - 1, &o);
    EXPECT_EQ(o.no_message_box, 7u);
    EXPECT_EQ(o.no_error_log, 0u) << "garbage gives the default";
    EXPECT_STREQ(o.error_log_dir, "/tmp/x y");
    // The text has 32 characters, so a length of 31 leaves the last line without its newline.
    // Reusing o shows that the earlier 7 and directory are replaced by defaults.
    pf::options_parse("NoErrorLog=0x10\nNoMessageBox=-1\n", 31, &o);
    EXPECT_EQ(o.no_error_log, 16u);
    EXPECT_EQ(o.no_message_box, 0u);
    EXPECT_STREQ(o.error_log_dir, "");
}

TEST(FatalPosix, MissingOptionsFileGivesDefaults) {
    setenv("QUELVOR_OPTIONS", "/nonexistent/quelvor-options", 1);
    const pf::Options o = pf::options_read();
    // Cleared before the checks so that later reads do not see the bad path.
    unsetenv("QUELVOR_OPTIONS");
    EXPECT_EQ(o.no_message_box, 0u);
    EXPECT_EQ(o.no_error_log, 0u);
    EXPECT_STREQ(o.error_log_dir, "");
}

using FatalPosixDeathTest = testing::Test;

TEST_F(FatalPosixDeathTest, AllocationTooBigIsShownOnStandardError) {
    qvtest::TempDir dir;
    qvtest::ReportOptions opt({.error_log_dir = dir.path()});
    EXPECT_EXIT(quelvor::safe_alloc(0x40000000), testing::ExitedWithCode(1),
                "quelvorlib: malloc request is too big\\.");
}

// AddressSanitizer's allocator ends the process itself when memory runs out,
// before the library sees the failure.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Lowers the address-space limit to a little above what the process uses and
// takes all of it, so that every further allocation fails. The stack is grown
// first: its growth counts against the limit too.
void exhaust_memory() {
    volatile char stack[512 * 1024];
    for (std::size_t i = 0; i < sizeof stack; i += 4096) stack[i] = 1;
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
    const struct rlimit rl = {limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) std::_Exit(3);
    // Each block is handed to an empty assembler statement, so that the
    // compiler may not drop the allocations.
    for (std::size_t n = 1u << 20; n >= 16; n /= 4)
        for (void* p; (p = std::malloc(n)) != nullptr;) asm volatile("" : : "r"(p) : "memory");
}

// An exhausted heap ends the process with status 1 after the fatal report,
// whose log entry reaches the directory the options name (reading the options
// and writing the entry need no memory of the heap).
TEST_F(FatalPosixDeathTest, ExhaustedHeapIsReportedToTheLogAndEndsWithStatusOne) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator stops the process when memory runs out";
    const std::string big_hex(4u << 20, 'A');  // 2 MiB of data for PC1_Hex
    static char out[64];
    struct Case {
        const char* what;
        std::function<void()> call;
    } const cases[] = {
        {"safe_alloc", [] { (void)quelvor::safe_alloc(1u << 20); }},
        {"PC1_Hex", [&] { (void)PC1_Hex(out, sizeof out - 1, big_hex.c_str(), "0102"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempDir dir;
        qvtest::ReportOptions opt({.error_log_dir = dir.path()});
        EXPECT_EXIT(
            {
                exhaust_memory();
                c.call();
                std::_Exit(4);  // not reached: the call ends the process
            },
            testing::ExitedWithCode(1), "quelvorlib: malloc failed to allocate memory\\.");
        const std::string log = qvtest::read_file(dir.file("apierr.log"));
        EXPECT_NE(log.find("\nquelvorlib (-1073741158) malloc failed to allocate memory.\n"), std::string::npos)
            << "log: " << log;
    }
}

// zlib's own allocations are no fatal stop: with the heap exhausted the
// compression gives MEMORY_ERROR and the process goes on.
TEST_F(FatalPosixDeathTest, ZlibWithoutMemoryGivesMemoryError) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator stops the process when memory runs out";
    static unsigned char in[4096], out[8192];
    EXPECT_EXIT(
        {
            exhaust_memory();
            const int32_t rc = ZLIB_Deflate(out, sizeof out, in, sizeof in);
            std::_Exit(rc == -MEMORY_ERROR ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
