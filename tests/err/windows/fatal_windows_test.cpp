// The fatal report's Windows forms: the event-log entry and the message box
// as the system calls receive them, the registry values of every type, and
// the error log's text mode.
//
// Wine keeps no event log, so the calls are recorded through the library's
// table of report calls (support/windows/report_recorder.hpp) instead of read
// back from the system.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "err/errors.hpp"
#include "platform/platform.hpp"
#include "platform/windows/report_calls.hpp"  // and windows.h
#include "support/os.hpp"
#include "support/vec_file.hpp"
#include "support/windows/report_recorder.hpp"

namespace {

namespace pf = quelvor::platform;
using qvtest::ReportOptions;
using qvtest::ReportRecorder;

constexpr const char kKey[] = "Software\\Harnoth\\Quelvor\\Options";

TEST(FatalWindows, OneErrorEventPerReportWithTheMessageAsItsOnlyString) {
    ReportOptions opt({.no_message_box = 1, .no_error_log = 1});
    ReportRecorder recorder;
    const struct {
        std::uint32_t code;
        const char* message;
    } reports[] = {
        {0xC0001F40, "Failed Power-up tests. Application terminated"},
        {0xC0001F48, "RNG failed continuous testing"},
        {0xC000029A, "malloc request is too big."},
        {0xC0001F42, ""},
    };
    for (const auto& r : reports) quelvor::report_fatal(r.message, r.code);
    const std::vector<qvtest::RecordedEvent> events = recorder.take_events();
    ASSERT_EQ(events.size(), std::size(reports));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const qvtest::RecordedEvent& e = events[i];
        SCOPED_TRACE(reports[i].message);
        EXPECT_EQ(e.source, "quelvorlib");
        EXPECT_TRUE(e.local) << "registered on the local computer";
        EXPECT_EQ(e.type, unsigned{EVENTLOG_ERROR_TYPE});
        EXPECT_EQ(e.category, 0u);
        EXPECT_EQ(e.event_id, reports[i].code);
        EXPECT_FALSE(e.user);
        EXPECT_EQ(e.strings, std::vector<std::string>{reports[i].message});
        EXPECT_EQ(e.data_size, 0u);
        EXPECT_TRUE(e.released) << "the source is deregistered after each report";
    }
    EXPECT_TRUE(recorder.take_boxes().empty());
}

TEST(FatalWindows, MessageBoxHasNoOwnerTheCaptionTheErrorIconAndOk) {
    ReportOptions opt({.no_error_log = 1});
    ReportRecorder recorder;
    quelvor::report_fatal("PRNG health check failed. Cryptographic services are not available", 0xC0001F42);
    const std::vector<qvtest::RecordedBox> boxes = recorder.take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].owner);
    EXPECT_EQ(boxes[0].text, "PRNG health check failed. Cryptographic services are not available");
    EXPECT_EQ(boxes[0].caption, "quelvorlib");
    EXPECT_EQ(boxes[0].type, unsigned{MB_OK | MB_ICONERROR});
    EXPECT_EQ(recorder.take_events().size(), 1u) << "the event log is written whatever the options";
}

// The system's own calls take the report (Wine keeps no log, so there is
// nothing to read back; a box is not asked for, since it would wait).
TEST(FatalWindows, TheSystemEventLogCallsAcceptTheReport) {
    pf::event_log(0xC0001F40, "Failed Power-up tests. Application terminated");
}

// A value as the registry holds it: a type and the bytes.
struct RawValue {
    const char* name;
    DWORD type;
    std::string data;
};

void put_raw(const RawValue& v) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                             static_cast<DWORD>(v.data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string dword_bytes(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

TEST(FatalWindows, OptionValuesOfAnotherTypeOrSizeGiveTheDefaults) {
    const std::string dir259(259, 'd'), dir260(260, 'd');
    const struct Case {
        const char* what;
        RawValue value;
        std::uint32_t no_message_box, no_error_log;
        std::string dir;
        bool dir_invalid;
    } cases[] = {
        {"number", {"NoMessageBox", REG_DWORD, dword_bytes(7)}, 7, 0, "", false},
        {"number as text", {"NoMessageBox", REG_SZ, std::string("1\0", 2)}, 0, 0, "", false},
        {"64-bit number", {"NoMessageBox", REG_QWORD, std::string("\1\0\0\0\0\0\0\0", 8)}, 0, 0, "", false},
        {"four raw bytes", {"NoErrorLog", REG_BINARY, dword_bytes(1)}, 0, 0, "", false},
        {"big-endian number", {"NoErrorLog", REG_DWORD_BIG_ENDIAN, dword_bytes(1)}, 0, 0, "", false},
        {"number of eight bytes", {"NoErrorLog", REG_DWORD, std::string("\1\0\0\0\0\0\0\0", 8)}, 0, 0, "", false},
        {"number of two bytes", {"NoErrorLog", REG_DWORD, std::string("\1\0", 2)}, 0, 0, "", false},
        {"directory", {"ErrorLogDir", REG_SZ, std::string("C:\\logs\0", 8)}, 0, 0, "C:\\logs", false},
        {"directory without its NUL", {"ErrorLogDir", REG_SZ, "C:\\logs"}, 0, 0, "C:\\logs", false},
        {"empty directory", {"ErrorLogDir", REG_SZ, std::string(1, '\0')}, 0, 0, "", false},
        // REG_EXPAND_SZ, as Windows tools write paths with variables: expanded.
        {"directory to expand", {"ErrorLogDir", REG_EXPAND_SZ, std::string("C:\\logs\0", 8)}, 0, 0, "C:\\logs",
         false},
        {"directory with variables", {"ErrorLogDir", REG_EXPAND_SZ, std::string("%QV_TEST_DATA%\\Quelvor Logs") + '\0'},
         0, 0, "C:\\Data\\Quelvor Logs", false},
        {"directory with an unknown variable", {"ErrorLogDir", REG_EXPAND_SZ, "%QV_TEST_UNSET%\\logs"}, 0, 0,
         "%QV_TEST_UNSET%\\logs", false},
        {"directory of 259 characters expanded", {"ErrorLogDir", REG_EXPAND_SZ, "%QV_TEST_LONG%" + dir259.substr(250)},
         0, 0, dir259, false},
        {"directory of 260 characters expanded", {"ErrorLogDir", REG_EXPAND_SZ, "%QV_TEST_LONG%" + dir260.substr(250)},
         0, 0, "", true},
        {"directory of 260 characters to expand", {"ErrorLogDir", REG_EXPAND_SZ, dir260 + '\0'}, 0, 0, "", true},
        {"list of directories", {"ErrorLogDir", REG_MULTI_SZ, std::string("C:\\logs\0\0", 9)}, 0, 0, "", false},
        {"directory as a number", {"ErrorLogDir", REG_DWORD, dword_bytes(1)}, 0, 0, "", false},
        {"directory of 259 characters", {"ErrorLogDir", REG_SZ, dir259 + '\0'}, 0, 0, dir259, false},
        // Too long for the 260-byte buffer with its NUL: refused, not cut.
        {"directory of 260 characters", {"ErrorLogDir", REG_SZ, dir260 + '\0'}, 0, 0, "", true},
        {"directory of 260 bytes without a NUL", {"ErrorLogDir", REG_SZ, dir260}, 0, 0, "", true},
    };
    SetEnvironmentVariableA("QV_TEST_DATA", "C:\\Data");
    SetEnvironmentVariableA("QV_TEST_LONG", dir259.substr(0, 250).c_str());
    SetEnvironmentVariableA("QV_TEST_UNSET", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportOptions opt(qvtest::ReportSettings{});  // none of the three values
        put_raw(c.value);
        const pf::Options o = pf::options_read();
        EXPECT_EQ(o.no_message_box, c.no_message_box);
        EXPECT_EQ(o.no_error_log, c.no_error_log);
        EXPECT_EQ(std::string(o.error_log_dir), c.dir);
        EXPECT_EQ(o.error_log_dir_invalid, c.dir_invalid);
    }
}

TEST(FatalWindows, WithoutTheOptionsKeyEverythingIsReported) {
    ReportOptions opt({.no_message_box = 1, .no_error_log = 1});  // put back afterwards
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
    const pf::Options o = pf::options_read();
    EXPECT_EQ(o.no_message_box, 0u);
    EXPECT_EQ(o.no_error_log, 0u);
    EXPECT_STREQ(o.error_log_dir, "");
    EXPECT_FALSE(o.error_log_dir_invalid);
}

// The log is opened in text mode by name, so a program whose files default to
// binary still gets CR LF line ends in it.
TEST(FatalWindows, LogLinesEndInCrLfWhenTheProgramDefaultIsBinary) {
    qvtest::TempDir dir;
    ReportOptions opt({.no_message_box = 1, .error_log_dir = dir.path()});
    const int saved = _fmode;
    _fmode = _O_BINARY;
    quelvor::report_fatal("first", 0xC0001F43);
    quelvor::report_fatal("second", 0xC0001F44);
    _fmode = saved;
    const std::string log = qvtest::read_file(dir.file("apierr.log"));
    ASSERT_EQ(log.size(), 2 * (24 + 2 + std::string("quelvorlib (-1073733821) first\r\n").size()) + 1) << log;
    EXPECT_NE(log.find("\r\nquelvorlib (-1073733821) first\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nquelvorlib (-1073733820) second\r\n"), std::string::npos) << log;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] == '\n') {
            EXPECT_TRUE(i > 0 && log[i - 1] == '\r') << "a bare LF at " << i;
        }
    }
}

// A folder the program may not write, as under Program Files: the report's
// own event comes first, as always, then one that says where the log could
// not go, and the message box says it too.
TEST(FatalWindows, ALogThatCannotBeWrittenGetsAnEventOfItsOwn) {
    qvtest::TempDir dir;
    const std::string missing = dir.path() + "\\missing";
    ReportOptions opt({.error_log_dir = missing});
    ReportRecorder recorder;
    quelvor::report_fatal("Failed Power-up tests. Application terminated", 0xC0001F40);
    const std::string note =
        "apierr.log could not be written: " + missing + "\\apierr.log (set ErrorLogDir to a folder this program may write)";
    const std::vector<qvtest::RecordedEvent> events = recorder.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].strings, std::vector<std::string>{"Failed Power-up tests. Application terminated"});
    EXPECT_EQ(events[1].strings, std::vector<std::string>{note});
    for (const auto& e : events) {
        EXPECT_EQ(e.event_id, 0xC0001F40u);
        EXPECT_EQ(e.type, unsigned{EVENTLOG_ERROR_TYPE});
    }
    const std::vector<qvtest::RecordedBox> boxes = recorder.take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed Power-up tests. Application terminated (" + note + ")");
}

}  // namespace
