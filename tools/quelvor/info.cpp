// version and error: what the tool runs with, and the text of an error code.
#include "tool.hpp"

namespace qvtool {

namespace {

constexpr const char* kToolVersion = "4.4.0";

int run_version(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    std::string text = std::string("quelvor ") + kToolVersion + "\n";
    // The library's own version goes here once the library exports its number
    // (API_Version, 440 for 4.4.0): print it as "library 4.4.0" so that a tool
    // run against a different library build shows both.
    out_text(text);
    return out_finish(kExitOk);
}

int run_error(const Command& self, const Args& args) {
    if (args.operands.size() != 1) return usage_error(self, "expected one error code");
    int32_t code = 0;
    if (!parse_int32(args.operands[0], code))
        return usage_error(self, "not a number: " + args.operands[0]);
    // Asked directly, so that a code the library has no text for says so.
    const int32_t needed = API_ErrorLookup(nullptr, 0, code);
    if (needed <= 0) return report_message(args.operands[0], "the library has no text for this code");
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    const int32_t n = API_ErrorLookup(text.data(), needed, code);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    out_text(text + "\n");
    return out_finish(kExitOk);
}

}  // namespace

extern const Command version_command{
    "version", "", "", "Prints the version.", "", run_version};

extern const Command error_command{
    "error", "", "CODE", "Prints the library's text for an error code.",
    "CODE is decimal or 0x hexadecimal; a negative code means the same as its\n"
    "magnitude, as the library's functions return them. A code the library has\n"
    "no text for is reported and the exit status is 1.\n",
    run_error};

}  // namespace qvtool
