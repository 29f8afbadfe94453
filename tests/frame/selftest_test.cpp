// The power-up self-tests: the driver's order, reports and stop at the first
// failure; the load-time sequence; API_PowerUpTests. The steps are replaced by
// stand-ins where a failure is needed: the real tests pass on a correct build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/selftest.hpp"
#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // event code as signed decimal, message

// Points the fatal report's options at a temporary directory (error log there,
// no message) for the life of the object, and reads back what was reported.
class Reports {
public:
    Reports() : options_({.no_message_box = 1, .error_log_dir = dir_.path()}) {}

    // The entries of the error log: a date line, then "quelvorlib (<code>) <message>".
    Entries entries() const {
        Entries out;
        const std::string log = qvtest::read_file(dir_.file("apierr.log"));
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < log.size();) {
            std::size_t end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            at = end + 1;
        }
        for (std::size_t i = 1; i < lines.size(); i += 2) {
            const std::string& l = lines[i];
            const std::size_t open = l.find(" ("), close = l.find(") ");
            EXPECT_EQ(l.rfind("quelvorlib (", 0), 0u) << l;
            if (open == std::string::npos || close == std::string::npos) continue;
            out.emplace_back(l.substr(open + 2, close - open - 2), l.substr(close + 2));
        }
        return out;
    }

private:
    qvtest::TempDir dir_;
    qvtest::ReportOptions options_;
};

// The driver's table as the library documents it: order, event codes, messages.
struct Row {
    const char* name;
    const char* code;
    const char* message;
};
const Row kRows[] = {
    {"SHA-1", "-1073733818", "Failed Known Answer Test for SHA-1"},
    {"SHA-256", "-1073733817", "Failed Known Answer Test for SHA-256"},
    {"SHA-384", "-1073733816", "Failed Known Answer Test for SHA-384"},
    {"SHA-512", "-1073733815", "Failed Known Answer Test for SHA-512"},
    {"SHA-224", "-1073733814", "Failed Known Answer Test for SHA-224"},
    {"MD5", "-1073733813", "Failed Known Answer Test for MD5"},
    {"Triple DES", "-1073733821", "Failed Known Answer Test for Triple DES"},
    {"AES", "-1073733820", "Failed Known Answer Test for AES"},
    {"Blowfish", "-1073733819", "Failed Known Answer Test for Blowfish"},
    {"HMAC-SHA-1", "-1073733812", "Failed Known Answer Test for HMAC-SHA-1"},
    {"HMAC-SHA-256", "-1073733811", "Failed Known Answer Test for HMAC-SHA-256"},
    {"HMAC-SHA-384", "-1073733810", "Failed Known Answer Test for HMAC-SHA-384"},
    {"HMAC-SHA-512", "-1073733809", "Failed Known Answer Test for HMAC-SHA-512"},
    {"HMAC-SHA-224", "-1073733808", "Failed Known Answer Test for HMAC-SHA-224"},
    {"HMAC-MD5", "-1073733805", "Failed Known Answer Test for HMAC-MD5"},
    {"CMAC-AES", "-1073733807", "Failed Known Answer Test for CMAC-AES"},
    {"CMAC-TDEA", "-1073733806", "Failed Known Answer Test for CMAC-TDEA"},
};

int g_later_runs = 0;
int fails() { return -1; }
int must_not_run() {
    ++g_later_runs;
    return 0;
}

TEST(KnownAnswerTests, AllPassWithoutAReport) {
    Reports reports;
    EXPECT_EQ(quelvor::run_known_answer_tests(), 0);
    for (const quelvor::KnownAnswerTest& t : quelvor::known_answer_tests()) EXPECT_EQ(t.run(), 0) << t.name;
    EXPECT_EQ(reports.entries(), Entries{});
}

// Each row in turn fails: its own message and event code are reported once,
// the driver returns 1, and no later row runs.
TEST(KnownAnswerTests, TheFirstFailureIsReportedAndStopsTheRun) {
    const auto real = quelvor::known_answer_tests();
    ASSERT_EQ(real.size(), std::size(kRows));
    for (std::size_t k = 0; k < real.size(); ++k) {
        SCOPED_TRACE(kRows[k].name);
        EXPECT_STREQ(real[k].name, kRows[k].name);
        std::vector<quelvor::KnownAnswerTest> rows(real.begin(), real.end());
        rows[k].run = fails;
        for (std::size_t later = k + 1; later < rows.size(); ++later) rows[later].run = must_not_run;
        Reports reports;
        g_later_runs = 0;
        EXPECT_EQ(quelvor::run_known_answer_tests(rows), 1);
        EXPECT_EQ(g_later_runs, 0);
        EXPECT_EQ(reports.entries(), (Entries{{kRows[k].code, kRows[k].message}}));
    }
}

// Stand-in steps that note the order they ran in.
std::string g_ran;
bool g_fail_integrity, g_fail_kat, g_fail_health;
int integrity() {
    g_ran += 'I';
    return g_fail_integrity ? -1 : 0;
}
int known_answers() {
    g_ran += 'K';
    if (!g_fail_kat) return 0;
    // A driver run whose SHA-256 row fails, reporting as the real one does.
    static const quelvor::KnownAnswerTest row[] = {{"SHA-256", 0xC0001F47, "Failed Known Answer Test for SHA-256", fails}};
    return quelvor::run_known_answer_tests(row);
}
int health() {
    g_ran += 'H';
    return g_fail_health ? -1 : 0;
}
constexpr quelvor::SelfTestSteps kStandIns = {integrity, known_answers, health};

void arrange(bool fail_integrity, bool fail_kat, bool fail_health) {
    g_ran.clear();
    g_fail_integrity = fail_integrity;
    g_fail_kat = fail_kat;
    g_fail_health = fail_health;
}

TEST(LoadTimeSelfTests, StepsRunInOrderAndTheFirstFailureIsReported) {
    const struct {
        bool integrity, kat, health;
        const char* ran;
        Entries reports;
    } kCases[] = {
        {false, false, false, "IKH", {}},
        {true, false, false, "I", {{"-1073733823", "Software self-integrity test failed. Application terminated"}}},
        {true, true, true, "I", {{"-1073733823", "Software self-integrity test failed. Application terminated"}}},
        {false, true, false, "IK",
         {{"-1073733817", "Failed Known Answer Test for SHA-256"},
          {"-1073733824", "Failed Power-up tests. Application terminated"}}},
        {false, true, true, "IK",
         {{"-1073733817", "Failed Known Answer Test for SHA-256"},
          {"-1073733824", "Failed Power-up tests. Application terminated"}}},
        {false, false, true, "IKH",
         {{"-1073733822", "PRNG health check failed. Cryptographic services are not available"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ran + std::string(c.reports.empty() ? " passes" : " fails"));
        Reports reports;
        arrange(c.integrity, c.kat, c.health);
        EXPECT_EQ(quelvor::load_time_self_tests(kStandIns), c.reports.empty());
        EXPECT_EQ(g_ran, c.ran);
        EXPECT_EQ(reports.entries(), c.reports);
    }
}

// Every step runs whatever the others gave; only the driver reports.
TEST(PowerUpTests, AllThreeStepsRunAndAnyFailureGivesMinus77) {
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(mask);
        Reports reports;
        arrange(mask & 1, mask & 2, mask & 4);
        EXPECT_EQ(quelvor::power_up_tests(kStandIns), mask == 0 ? 0 : -77);
        EXPECT_EQ(g_ran, "IKH");
        EXPECT_EQ(reports.entries().size(), (mask & 2) ? 1u : 0u);
    }
}

TEST(PowerUpTests, TheExportPassesAndLeavesTheLastErrorAlone) {
    Reports reports;
    unsigned char out[16];
    // A recording call leaves a last error behind.
    ASSERT_LT(CNV_BytesFromHexStr(out, sizeof out, nullptr), 0);
    const int32_t before = API_ErrorCode();
    ASSERT_NE(before, 0);
    for (std::uint32_t options : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ(API_PowerUpTests(options), 0);
    EXPECT_EQ(API_ErrorCode(), before);
    EXPECT_EQ(reports.entries(), Entries{});
}

TEST(PowerUpTests, TheStaticLibraryHasNoReferenceValue) {
    // Its code is part of the program; only the shared library is sealed
    // (tests/abi check the sealed one).
    EXPECT_EQ(quelvor::integrity_self_test(), 0);
    EXPECT_EQ(quelvor::integrity_reference(), 0u);
}

}  // namespace
