// The power-up self-tests: the software integrity test, the seventeen
// known-answer tests and the generator's health check, as the library runs
// them at load and as API_PowerUpTests reruns them.
#pragma once
#include <cstdint>
#include <span>

namespace quelvor {

// One row of the known-answer test driver. `run` returns 0 when all its
// vectors match and nonzero otherwise.
struct KnownAnswerTest {
    const char* name;  // "SHA-256"
    std::uint32_t event_code;
    const char* message;  // reported when the test fails
    int (*run)();
};

// The seventeen tests in the order the driver runs them.
std::span<const KnownAnswerTest> known_answer_tests();

// Runs the tests in order and stops at the first that fails: reports that
// test's message and event code and returns 1. 0 when all pass, with no report.
int run_known_answer_tests(std::span<const KnownAnswerTest> tests);
int run_known_answer_tests();

// Hashes the library's code as it is mapped now and compares the digest with
// the reference value stored in the file after the link. 0 on a match (or for
// the static library, whose code has no reference value), -1 otherwise.
int integrity_self_test();
// The low 32 bits of the reference value (its last four bytes, read as a
// big-endian number); 0 when the library holds none.
std::uint32_t integrity_reference();

// The generator health check at its fullest level: 0 passed, -1 failed.
int generator_health_self_test();

// The three steps, in the order they run.
struct SelfTestSteps {
    int (*integrity)();
    int (*known_answers)();  // reports the failing test itself
    int (*generator_health)();
};
extern const SelfTestSteps kSelfTestSteps;

// The load-time sequence: each step in order, the first failure reported with
// its message and event code (a known-answer failure after the driver's own
// report). False when the load must be refused.
bool load_time_self_tests(const SelfTestSteps& steps = kSelfTestSteps);

// All three steps, whatever an earlier one gave; only the driver reports.
// 0 when all pass, else -77.
std::int32_t power_up_tests(const SelfTestSteps& steps = kSelfTestSteps);

}  // namespace quelvor
