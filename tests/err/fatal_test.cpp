// Fatal reports and the memory routines. Paths that end the process run in a
// child (death tests); the error log they leave is read afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "err/errors.hpp"
#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "support/vec_file.hpp"

namespace {

using qvtest::read_file;
using qvtest::TempDir;

// Points the options at a file of our own for the life of the object.
class OptionsFile {
public:
    OptionsFile(const TempDir& dir, const std::string& content) {
        path_ = dir.write("options", content);
        const char* old = std::getenv("QUELVOR_OPTIONS");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("QUELVOR_OPTIONS", path_.c_str(), 1);
    }
    ~OptionsFile() {
        if (had_)
            setenv("QUELVOR_OPTIONS", old_.c_str(), 1);
        else
            unsetenv("QUELVOR_OPTIONS");
    }

private:
    std::string path_, old_;
    bool had_ = false;
};

// True when text is "Www Mmm dd hh:mm:ss yyyy" with English names.
bool is_local_time(const std::string& t) {
    static const std::string days = "SunMonTueWedThuFriSat";
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto digits = [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n; ++i)
            if (t[i] < '0' || t[i] > '9') return false;
        return true;
    };
    auto name_in = [&](size_t at, const std::string& names) {
        for (size_t i = 0; i < names.size(); i += 3)
            if (t.compare(at, 3, names, i, 3) == 0) return true;
        return false;
    };
    return t.size() == 24 && name_in(0, days) && t[3] == ' ' && name_in(4, months) && t[7] == ' ' &&
           digits(8, 2) && t[10] == ' ' && digits(11, 2) && t[13] == ':' && digits(14, 2) && t[16] == ':' &&
           digits(17, 2) && t[19] == ' ' && digits(20, 4);
}

// The log holds exactly these entries, each "<local time>\nquelvorlib (<code>) <message>\n".
void expect_log(const std::string& log, const std::vector<std::pair<std::string, std::string>>& entries) {
    size_t pos = 0;
    for (const auto& [code, message] : entries) {
        ASSERT_LE(pos + 25, log.size()) << log;
        EXPECT_TRUE(is_local_time(log.substr(pos, 24))) << log;
        EXPECT_EQ(log[pos + 24], '\n') << log;
        pos += 25;
        const std::string rest = "quelvorlib (" + code + ") " + message + "\n";
        EXPECT_EQ(log.substr(pos, rest.size()), rest) << log;
        pos += rest.size();
    }
    EXPECT_EQ(pos, log.size()) << log;
}

TEST(Fatal, EntryFormat) {
    char buf[256];
    const size_t n = quelvor::error_log_entry(buf, sizeof buf, "Tue Dec 22 09:05:01 2026", "Failed Power-up tests. Application terminated",
                                              quelvor::kEventPowerUpFailed);
    EXPECT_EQ(std::string(buf, n),
              "Tue Dec 22 09:05:01 2026\nquelvorlib (-1073733824) Failed Power-up tests. Application terminated\n");
}

TEST(Fatal, LocalTimeIsTwentyFourCharacters) {
    char t[25];
    quelvor::platform::local_time_text(t);
    EXPECT_EQ(std::strlen(t), 24u);
    EXPECT_TRUE(is_local_time(t)) << t;
}

TEST(Fatal, ReportAppendsToTheLogDirWithOrWithoutSlash) {
    for (const char* slash : {"", "/"}) {
        TempDir dir;
        OptionsFile opt(dir, "NoMessageBox=1\nErrorLogDir=" + dir.path() + slash + "\n");
        quelvor::report_fatal("first", 0xC0001F47);
        quelvor::report_fatal("second", 0xC0001F48);
        const std::string log = read_file(dir.file("apierr.log"));
        SCOPED_TRACE(std::string("slash '") + slash + "'");
        expect_log(log, {{"-1073733817", "first"}, {"-1073733816", "second"}});
    }
}

TEST(Fatal, WithoutLogDirTheLogIsBesideTheExecutable) {
    TempDir dir;
    OptionsFile opt(dir, "NoMessageBox=1\n");
    char exe_dir[quelvor::platform::kPathMax];
    ASSERT_TRUE(quelvor::platform::executable_dir(exe_dir, sizeof exe_dir));
    const std::string log = std::string(exe_dir) + "apierr.log";
    const std::string marker = "beside the executable " + std::to_string(getpid());
    quelvor::report_fatal(marker.c_str(), 0xC0001F41);
    const std::string text = read_file(log);
    EXPECT_NE(text.find("quelvorlib (-1073733823) " + marker + "\n"), std::string::npos) << log;
    unlink(log.c_str());
}

TEST(Fatal, NoErrorLogAndNoMessageBoxLeaveOnlyTheSystemLog) {
    TempDir dir;
    OptionsFile opt(dir, "NoErrorLog=1\nNoMessageBox=1\nErrorLogDir=" + dir.path() + "\n");
    testing::internal::CaptureStderr();
    quelvor::report_fatal("silent", 0xC0001F40);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(access(dir.file("apierr.log").c_str(), F_OK), -1);
}

TEST(Fatal, MessageLineOnStandardError) {
    TempDir dir;
    OptionsFile opt(dir, "NoErrorLog=1\n");
    testing::internal::CaptureStderr();
    quelvor::report_fatal("Failed Known Answer Test for SHA-1", 0xC0001F46);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quelvorlib: Failed Known Answer Test for SHA-1\n");
}

TEST(Fatal, TooLongLogDirIsRefusedNotCut) {
    TempDir dir;
    // A directory name that only fits when cut would land in another directory.
    const std::string longdir = dir.path() + "/" + std::string(quelvor::platform::kPathMax - dir.path().size() - 8, 'x');
    OptionsFile opt(dir, "NoMessageBox=1\nErrorLogDir=" + longdir + "\n");
    quelvor::report_fatal("nowhere", 0xC0001F40);
    EXPECT_EQ(access(dir.file("apierr.log").c_str(), F_OK), -1);
    // A directory too long even to hold is not taken for "no directory" (the
    // executable's) either.
    char exe_dir[quelvor::platform::kPathMax];
    ASSERT_TRUE(quelvor::platform::executable_dir(exe_dir, sizeof exe_dir));
    const std::string beside = std::string(exe_dir) + "apierr.log";
    OptionsFile huge(dir, "NoMessageBox=1\nErrorLogDir=/" + std::string(quelvor::platform::kPathMax + 10, 'y') + "\n");
    const std::string marker = "nowhere either " + std::to_string(getpid());
    quelvor::report_fatal(marker.c_str(), 0xC0001F40);
    EXPECT_EQ(read_file(beside).find(marker), std::string::npos);
}

TEST(Fatal, OptionsParsing) {
    quelvor::platform::Options o;
    const char text[] = "# comment\n NoMessageBox = 7 \r\nNoErrorLog=garbage\nErrorLogDir=/tmp/x y\nOther=1\n";
    quelvor::platform::options_parse(text, sizeof text - 1, &o);
    EXPECT_EQ(o.no_message_box, 7u);
    EXPECT_EQ(o.no_error_log, 0u) << "garbage gives the default";
    EXPECT_STREQ(o.error_log_dir, "/tmp/x y");
    quelvor::platform::options_parse("NoErrorLog=0x10\nNoMessageBox=-1\n", 31, &o);
    EXPECT_EQ(o.no_error_log, 16u);
    EXPECT_EQ(o.no_message_box, 0u);
    EXPECT_STREQ(o.error_log_dir, "");
}

TEST(Fatal, MissingOptionsFileGivesDefaults) {
    setenv("QUELVOR_OPTIONS", "/nonexistent/quelvor-options", 1);
    const quelvor::platform::Options o = quelvor::platform::options_read();
    unsetenv("QUELVOR_OPTIONS");
    EXPECT_EQ(o.no_message_box, 0u);
    EXPECT_EQ(o.no_error_log, 0u);
    EXPECT_STREQ(o.error_log_dir, "");
}

using FatalDeathTest = testing::Test;

TEST_F(FatalDeathTest, AllocationTooBigEndsTheProcessWithStatusOne) {
    TempDir dir;
    OptionsFile opt(dir, "ErrorLogDir=" + dir.path() + "\n");
    EXPECT_EXIT(quelvor::safe_alloc(0x40000000), testing::ExitedWithCode(1),
                "quelvorlib: malloc request is too big\\.");
    expect_log(read_file(dir.file("apierr.log")), {{"-1073741158", "malloc request is too big."}});
}

TEST_F(FatalDeathTest, ExhaustedHeapEndsTheProcessWithStatusOne) {
    TempDir dir;
    OptionsFile opt(dir, "NoMessageBox=1\nErrorLogDir=" + dir.path() + "\n");
    EXPECT_EXIT(quelvor::fatal_exit("malloc failed to allocate memory.", quelvor::kEventMemory),
                testing::ExitedWithCode(1), "");
    expect_log(read_file(dir.file("apierr.log")), {{"-1073741158", "malloc failed to allocate memory."}});
}

TEST(Memory, AllocAndWipe) {
    void* p = quelvor::safe_alloc(0);
    ASSERT_NE(p, nullptr);
    quelvor::safe_free(p);
    quelvor::safe_free(nullptr);

    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(quelvor::wipe_bytes(buf, 0), buf);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(quelvor::wipe_bytes(buf + 2, 4), buf + 2);
    const unsigned char want[8] = {1, 2, 0, 0, 0, 0, 7, 8};
    EXPECT_EQ(std::memcmp(buf, want, 8), 0);
}

TEST(Memory, ConstantTimeEquality) {
    const unsigned char a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    EXPECT_TRUE(quelvor::ct_equal(a, a, 4));
    EXPECT_FALSE(quelvor::ct_equal(a, b, 4));
    EXPECT_TRUE(quelvor::ct_equal(a, b, 3));
    EXPECT_TRUE(quelvor::ct_equal(a, b, 0));
}

}  // namespace
