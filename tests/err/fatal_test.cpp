// Fatal reports and the memory routines. Paths that end the process run in a
// child (death tests); the error log they leave is read afterwards. The
// options are set the platform's way (qvtest::ReportOptions).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "err/errors.hpp"
#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using qvtest::read_file;
using qvtest::ReportOptions;
using qvtest::ReportSettings;
using qvtest::TempDir;
namespace pf = quelvor::platform;

// True when text is "Www Mmm dd hh:mm:ss yyyy" with English names.
bool is_local_time(const std::string& t) {
    // Names are packed three letters each, and name_in steps through them by three, so a match
    // must start on a name boundary: "Mon" passes, while "unM" does not, although it occurs in the
    // string.
    static const std::string days = "SunMonTueWedThuFriSat";
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Indexes t without a bounds check, so it may run only after the length test in the return
    // expression below.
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
    // The length test has to stay first: && then stops a shorter text before t[3] or t[19] is
    // read. In "Tue Dec 22 09:05:01 2026" the day is at 8, the clock at 11 and the year at 20.
    // Fields must be digits, so a day padded with a space, " 5", fails, but ranges are not checked
    // and 99:99:99 would pass.
    return t.size() == 24 && name_in(0, days) && t[3] == ' ' && name_in(4, months) && t[7] == ' ' &&
           digits(8, 2) && t[10] == ' ' && digits(11, 2) && t[13] == ':' && digits(14, 2) && t[16] == ':' &&
           digits(17, 2) && t[19] == ' ' && digits(20, 4);
}

// The log holds exactly these entries, each "<local time>" and
// "quelvorlib (<code>) <message>" on lines of their own, with the line ends of
// a file written in text mode.
void expect_log(const std::string& log, const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string eol = qvtest::kTextLineEnd;
    size_t pos = 0;
    for (const auto& [code, message] : entries) {
        // Ends the helper early on a short log, because substr throws when its start lies past the
        // end. ASSERT returns from this function only, and the calling test goes on.
        ASSERT_LE(pos + 24 + eol.size(), log.size()) << log;
        EXPECT_TRUE(is_local_time(log.substr(pos, 24))) << log;
        EXPECT_EQ(log.substr(pos + 24, eol.size()), eol) << log;
        pos += 24 + eol.size();
        const std::string rest = "quelvorlib (" + code + ") " + message + eol;
        // substr clamps its length at the end of the log, so an entry that is cut off compares
        // unequal here instead of throwing.
        EXPECT_EQ(log.substr(pos, rest.size()), rest) << log;
        pos += rest.size();
    }
    // Catches surplus text after the last expected entry, such as a report that should not have
    // been logged.
    EXPECT_EQ(pos, log.size()) << log;
}

std::string executable_dir() {
    char dir[pf::kPathMax];
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. Callers append the file
    // name directly, so they rely on the text ending in a separator.
    EXPECT_TRUE(pf::executable_dir(dir, sizeof dir));
    return dir;
}

TEST(Fatal, EntryFormat) {
    char buf[256];
    const size_t n = quelvor::error_log_entry(buf, sizeof buf, "Tue Dec 22 09:05:01 2026", "Failed Power-up tests. Application terminated",
                                              quelvor::kEventPowerUpFailed);
    // The code is the 32-bit event number read as signed: 0xC0001F40 is 3221233472, less
    // 4294967296 gives -1073733824. The entry has plain \n ends here; the platform's line ends
    // appear only in the file, which expect_log checks.
    EXPECT_EQ(std::string(buf, n),
              "Tue Dec 22 09:05:01 2026\nquelvorlib (-1073733824) Failed Power-up tests. Application terminated\n");
}

TEST(Fatal, LocalTimeIsTwentyFourCharacters) {
    // 24 characters and the terminating NUL.
    char t[25];
    pf::local_time_text(t);
    EXPECT_EQ(std::strlen(t), 24u);
    EXPECT_TRUE(is_local_time(t)) << t;
}

TEST(Fatal, ReportAppendsToTheLogDirWithOrWithoutSeparator) {
    for (const std::string& sep : {std::string(), std::string(1, pf::kDirSeparator)}) {
        // A new directory for each pass, so that the second pass does not find the first one's
        // entries in its log.
        TempDir dir;
        ReportOptions opt({.no_message_box = 1, .error_log_dir = dir.path() + sep});
        quelvor::report_fatal("first", 0xC0001F47);
        quelvor::report_fatal("second", 0xC0001F48);
        const std::string log = read_file(dir.file("apierr.log"));
        SCOPED_TRACE("separator '" + sep + "'");
        expect_log(log, {{"-1073733817", "first"}, {"-1073733816", "second"}});
    }
}

// Nothing is cached: each report reads the options again.
TEST(Fatal, OptionsAreReadAfreshAtEachReport) {
    TempDir one, two;
    ReportOptions opt({.no_message_box = 1, .error_log_dir = one.path()});
    quelvor::report_fatal("to one", 0xC0001F46);
    opt.set({.no_message_box = 1, .error_log_dir = two.path()});
    quelvor::report_fatal("to two", 0xC0001F46);
    // Directory one is still named, so a report that ignored no_error_log would show up as an
    // extra entry in the exact comparison below.
    opt.set({.no_message_box = 1, .no_error_log = 1, .error_log_dir = one.path()});
    quelvor::report_fatal("nowhere", 0xC0001F46);
    // An explicit 0 must behave like a value left out: logging is on again, and the entry is
    // appended after "to one".
    opt.set({.no_message_box = 1, .no_error_log = 0, .error_log_dir = one.path()});
    quelvor::report_fatal("to one again", 0xC0001F46);
    expect_log(read_file(one.file("apierr.log")), {{"-1073733818", "to one"}, {"-1073733818", "to one again"}});
    expect_log(read_file(two.file("apierr.log")), {{"-1073733818", "to two"}});
}

TEST(Fatal, WithoutLogDirTheLogIsBesideTheExecutable) {
    ReportOptions opt({.no_message_box = 1});
    const std::string log = executable_dir() + "apierr.log";
    // The file beside the executable is shared by whatever runs there, so the process number makes
    // this entry recognisable, and the test searches for it instead of expecting exact contents.
    const std::string marker = "beside the executable " + std::to_string(qvtest::process_id());
    quelvor::report_fatal(marker.c_str(), 0xC0001F41);
    const std::string text = read_file(log);
    // The line end closes the marker, so process 12 cannot be satisfied by an entry of process
    // 123.
    EXPECT_NE(text.find("quelvorlib (-1073733823) " + marker + qvtest::kTextLineEnd), std::string::npos) << log;
    std::remove(log.c_str());
}

TEST(Fatal, MessageIsShownUnlessSilenced) {
    TempDir dir;
    {
        ReportOptions opt({.no_error_log = 1});
        qvtest::ShownMessages shown;
        quelvor::report_fatal("Failed Known Answer Test for SHA-1", 0xC0001F46);
        EXPECT_EQ(shown.take(), std::vector<std::string>{"Failed Known Answer Test for SHA-1"});
    }
    // Not only 1 silences the box: 2 has its lowest bit clear and 0xFFFFFFFF would be negative as
    // a signed number, so a test of one bit or of "greater than zero" on a signed value would fail
    // here.
    for (unsigned silence : {1u, 2u, 0xFFFFFFFFu}) {
        // The log stays on to prove that each report was made; the directory outlives the loop, so
        // the three passes leave three entries.
        ReportOptions opt({.no_message_box = silence, .error_log_dir = dir.path()});
        qvtest::ShownMessages shown;
        quelvor::report_fatal("logged only", 0xC0001F46);
        EXPECT_EQ(shown.take(), std::vector<std::string>{}) << silence;
    }
    expect_log(read_file(dir.file("apierr.log")),
               {{"-1073733818", "logged only"}, {"-1073733818", "logged only"}, {"-1073733818", "logged only"}});
}

TEST(Fatal, NoErrorLogAndNoMessageBoxLeaveOnlyTheSystemLog) {
    TempDir dir;
    // A usable directory is given on purpose: the missing file then shows that no_error_log wins
    // over error_log_dir.
    ReportOptions opt({.no_message_box = 1, .no_error_log = 1, .error_log_dir = dir.path()});
    qvtest::ShownMessages shown;
    quelvor::report_fatal("silent", 0xC0001F40);
    EXPECT_EQ(shown.take(), std::vector<std::string>{});
    EXPECT_FALSE(qvtest::path_exists(dir.file("apierr.log")));
}

TEST(Fatal, TooLongLogDirIsRefusedNotCut) {
    TempDir dir;
    // A directory name that only fits when cut would land in another directory.
    const std::string longdir =
        dir.path() + pf::kDirSeparator + std::string(pf::kPathMax - dir.path().size() - 8, 'x');
    // The directory alone is kPathMax - 7 characters and fits; with a separator and the ten
    // characters of "apierr.log" the path comes to kPathMax + 4 and does not.
    ReportOptions opt({.no_message_box = 1, .error_log_dir = longdir});
    quelvor::report_fatal("nowhere", 0xC0001F40);
    EXPECT_FALSE(qvtest::path_exists(dir.file("apierr.log")));
    // A directory too long even to hold is not taken for "no directory" (the
    // executable's) either.
    const std::string beside = executable_dir() + "apierr.log";
    opt.set({.no_message_box = 1, .error_log_dir = dir.path() + pf::kDirSeparator + std::string(pf::kPathMax + 10, 'y')});
    const std::string marker = "nowhere either " + std::to_string(qvtest::process_id());
    quelvor::report_fatal(marker.c_str(), 0xC0001F40);
    // Absence is checked by marker, as the file beside the executable may hold entries of other
    // tests.
    EXPECT_EQ(read_file(beside).find(marker), std::string::npos);
}

// A log that cannot be written (a folder that does not exist, or that the
// program may not write, as under Program Files) is not passed over in
// silence: the person is told with the message, and the system log gets an
// entry of its own (recorded on Windows, in fatal_windows_test.cpp).
TEST(Fatal, ALogThatCannotBeWrittenIsSaidWithTheMessage) {
    TempDir dir;
    const std::string missing = dir.path() + pf::kDirSeparator + "missing";
    const std::string path = missing + pf::kDirSeparator + "apierr.log";
    // no_message_box is left out because the note about the log travels with the shown message.
    ReportOptions opt({.error_log_dir = missing});
    {
        qvtest::ShownMessages shown;
        quelvor::report_fatal("Failed Known Answer Test for SHA-1", 0xC0001F46);
        EXPECT_EQ(shown.take(), std::vector<std::string>{"Failed Known Answer Test for SHA-1 (apierr.log could not be "
                                                         "written: " + path +
                                                         " (set ErrorLogDir to a folder this program may write))"});
    }
    // The report must not create the missing folder itself.
    EXPECT_FALSE(qvtest::path_exists(missing));
    // A path too long to make says so too; with the log silenced nothing is said.
    opt.set({.error_log_dir = dir.path() + pf::kDirSeparator + std::string(pf::kPathMax + 10, 'y')});
    {
        qvtest::ShownMessages shown;
        quelvor::report_fatal("too long", 0xC0001F40);
        EXPECT_EQ(shown.take(),
                  std::vector<std::string>{"too long (apierr.log could not be written: its path is too long (ErrorLogDir))"});
    }
    // The same missing folder, but with logging off no write is due, so the message comes without
    // a note.
    opt.set({.no_error_log = 1, .error_log_dir = missing});
    {
        qvtest::ShownMessages shown;
        quelvor::report_fatal("not logged", 0xC0001F40);
        EXPECT_EQ(shown.take(), std::vector<std::string>{"not logged"});
    }
    // A log that opens but whose entry does not reach the disk (it is full).
    const std::string full = qvtest::full_device();
    // Where there is no full device, or the link cannot be made, the test ends here as passed.
    // Checks that must run everywhere belong above this line.
    if (full.empty() || !qvtest::symbolic_link(full, dir.path() + pf::kDirSeparator + "apierr.log")) return;
    // The log name now leads to the full device: opening succeeds and the error comes only as the
    // data is written out, so the note depends on the report noticing failures after the open.
    opt.set({.error_log_dir = dir.path()});
    qvtest::ShownMessages shown;
    quelvor::report_fatal("disk full", 0xC0001F40);
    EXPECT_EQ(shown.take(), std::vector<std::string>{"disk full (apierr.log could not be written: " + dir.path() +
                                                     pf::kDirSeparator +
                                                     "apierr.log (set ErrorLogDir to a folder this program may write))"});
}

using FatalDeathTest = testing::Test;

TEST_F(FatalDeathTest, AllocationTooBigEndsTheProcessWithStatusOne) {
    // The fixed name matters where the death-test child is a new process that runs the test again
    // from its start, as on Windows: parent and child must arrive at the same directory for the
    // log to be found.
    TempDir dir("fatal-too-big");
    ReportOptions opt({.no_message_box = 1, .error_log_dir = dir.path()});
    // The request is 1 GiB, and the log message below shows it is refused for its size, not for a
    // failed allocation. Only the child ends; the parent goes on to read the log.
    EXPECT_EXIT(quelvor::safe_alloc(0x40000000), testing::ExitedWithCode(1), "");
    expect_log(read_file(dir.file("apierr.log")), {{"-1073741158", "malloc request is too big."}});
}

TEST_F(FatalDeathTest, ExhaustedHeapEndsTheProcessWithStatusOne) {
    TempDir dir("fatal-heap");
    ReportOptions opt({.no_message_box = 1, .error_log_dir = dir.path()});
    // The heap is not really exhausted: fatal_exit is called directly, which checks the report and
    // the exit status without depending on the platform's memory limits.
    EXPECT_EXIT(quelvor::fatal_exit("malloc failed to allocate memory.", quelvor::kEventMemory),
                testing::ExitedWithCode(1), "");
    expect_log(read_file(dir.file("apierr.log")), {{"-1073741158", "malloc failed to allocate memory."}});
}

TEST(Memory, AllocAndWipe) {
    // malloc(0) may return null by the C standard; safe_alloc must not, so callers need no special
    // case for size zero.
    void* p = quelvor::safe_alloc(0);
    ASSERT_NE(p, nullptr);
    quelvor::safe_free(p);
    quelvor::safe_free(nullptr);

    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Length zero writes nothing and still returns the pointer it was given.
    EXPECT_EQ(quelvor::wipe_bytes(buf, 0), buf);
    EXPECT_EQ(buf[0], 1);
    // Clears indexes 2 to 5 only; the 2 before and the 7 after must survive, which shows an
    // overrun at either end.
    EXPECT_EQ(quelvor::wipe_bytes(buf + 2, 4), buf + 2);
    const unsigned char want[8] = {1, 2, 0, 0, 0, 0, 7, 8};
    EXPECT_EQ(std::memcmp(buf, want, 8), 0);
}

TEST(Memory, ConstantTimeEquality) {
    const unsigned char a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    // The arrays differ in the last byte alone, so length 4 must reach it and length 3 must stop
    // short of it. Zero bytes count as equal. Only results are checked here, not timing.
    EXPECT_TRUE(quelvor::ct_equal(a, a, 4));
    EXPECT_FALSE(quelvor::ct_equal(a, b, 4));
    EXPECT_TRUE(quelvor::ct_equal(a, b, 3));
    EXPECT_TRUE(quelvor::ct_equal(a, b, 0));
}

}  // namespace
