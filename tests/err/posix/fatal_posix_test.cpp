// The fatal report's POSIX forms: the options file and its parser, and the
// message line on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "err/errors.hpp"
#include "err/memory.hpp"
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
    // The pattern is a regular expression, hence the escaped full stop.
    EXPECT_EXIT(quelvor::safe_alloc(0x40000000), testing::ExitedWithCode(1),
                "quelvorlib: malloc request is too big\\.");
}

}  // namespace
