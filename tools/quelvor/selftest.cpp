// selftest: reruns the tests the library passed when it loaded.
#include "tool.hpp"

namespace qvtool {

namespace {

// The known-answer tests in the order the library runs them (quelvor.h).
constexpr const char* kKnownAnswerTests[] = {
    "SHA-1",        "SHA-256",      "SHA-384",      "SHA-512",      "SHA-224",    "MD5",
    "Triple DES",   "AES",          "Blowfish",     "HMAC-SHA-1",   "HMAC-SHA-256", "HMAC-SHA-384",
    "HMAC-SHA-512", "HMAC-SHA-224", "HMAC-MD5",     "CMAC-AES",     "CMAC-TDEA",
};

int run_selftest(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    const int32_t rc = API_PowerUpTests(0);
    if (rc != 0) {
        // The library itself reported a failed known-answer test above.
        return fail(self, "the power-up tests failed (" + std::to_string(rc) + ")");
    }
    char reference[16];
    std::snprintf(reference, sizeof reference, "%08x", static_cast<unsigned>(API_ModuleName(nullptr, 0, 0xDEADBEEF)));
    std::string text = "passed  software integrity (reference " + std::string(reference) + ")\n";
    for (const char* name : kKnownAnswerTests) text += std::string("passed  known-answer test ") + name + "\n";
    text += "passed  random generator health check\n";
    out_text(text);
    return out_finish(self, kExitOk);
}

}  // namespace

extern const Command selftest_command{
    "selftest", "", "Reruns the library's power-up self-tests.",
    "The integrity test of the library's code, the seventeen known-answer tests\n"
    "and the random generator's health check, as the library runs them when it\n"
    "loads. Prints a line for each when all pass; exit status 1 when any fails\n"
    "(the library names a failed known-answer test on standard error).\n",
    run_selftest};

}  // namespace qvtool
