// version and error: what the tool runs with, and the text of an error code.
#include "tool.hpp"

namespace qvtool {

namespace {

// The version of the header the tool was built with.
constexpr const char* kToolVersion = QUELVOR_VERSION_STRING;

// "4.4.0" from the library's number 440.
std::string version_text(int32_t number) {
    return std::to_string(number / 100) + "." + std::to_string(number / 10 % 10) + "." + std::to_string(number % 10);
}

// A text the library writes into a buffer it sizes: API_CompileTime and the
// text selectors of API_ModuleName.
template <class Call>
std::string library_text(Call&& call) {
    const int32_t needed = call(nullptr, 0);
    if (needed <= 0) return "";
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    const int32_t n = call(text.data(), needed);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// The tool's own version, then the library it runs with: its version, build
// time, file and platform, so that a tool run against another build shows both.
int run_version(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    const std::string built = library_text([](char* out, int32_t n) { return API_CompileTime(out, n); });
    const std::string module = library_text([](char* out, int32_t n) { return API_ModuleName(out, n, 0); });
    const std::string platform = library_text([](char* out, int32_t n) { return API_ModuleName(out, n, 0x40); });
    out_text(std::string("quelvor ") + kToolVersion + "\n" + "library " + version_text(API_Version()) + "\n" +
             "built " + built + "\n" + "module " + module + "\n" + "platform " + platform + "\n");
    return out_finish(self, kExitOk);
}

int run_error(const Command& self, const Args& args) {
    if (args.operands.size() != 1) return usage_error(self, "expected one error code");
    int32_t code = 0;
    if (!parse_int32(args.operands[0], code))
        return usage_error(self, "CODE: not a number: '" + args.operands[0] + "'");
    // Asked directly, so that a code the library has no text for says so.
    const int32_t needed = API_ErrorLookup(nullptr, 0, code);
    if (needed <= 0) return fail(self, args.operands[0] + ": the library has no text for this code");
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    const int32_t n = API_ErrorLookup(text.data(), needed, code);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    out_text(text + "\n");
    return out_finish(self, kExitOk);
}

}  // namespace

extern const Command version_command{
    "version", "", "Prints the version of the tool and of the library it runs with.",
    "Also the library's build time, the file it was loaded from and its platform.\n", run_version};

extern const Command error_command{
    "error", "CODE", "Prints the library's text for an error code.",
    "CODE is decimal or 0x hexadecimal; a negative code means the same as its\n"
    "magnitude, as the library's functions return them. A code the library has\n"
    "no text for is reported and the exit status is 1.\n",
    run_error};

}  // namespace qvtool
