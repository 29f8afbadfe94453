// eventlog: registers the library's event source with the system's event log
// (on Windows, where fatal reports go there), or removes it.
#include "os.hpp"
#include "tool.hpp"

#include <filesystem>
#include <system_error>

namespace qvtool {

namespace {

// The library file this tool has loaded, which holds the message table.
std::string loaded_library() {
    // The first call, without a buffer, asks for the length and the second fills a string of that
    // size. If either fails the result is empty, which run_eventlog turns into an error.
    const int32_t n = API_ModuleName(nullptr, 0, 0);
    if (n <= 0) return "";
    std::string path(static_cast<std::size_t>(n), '\0');
    const int32_t w = API_ModuleName(path.data(), n, 0);
    // Cuts the string to the count the second call returned, so no padding zeros stay in the path
    // if it wrote less than announced.
    path.resize(w > 0 ? static_cast<std::size_t>(w) : 0);
    return path;
}

// Checks the whole command line before os_event_source is called; why brings back the reason when
// that call fails.
int run_eventlog(const Command& self, const Args& args) {
    if (args.operands.empty()) return usage_error(self, "expected register or unregister");
    const std::string& action = args.operands[0];
    const bool install = action == "register";
    if (!install && action != "unregister") return usage_error(self, "unknown action '" + action + "'");
    // The action itself counts as an operand: register with a DLL makes two, unregister alone
    // makes one.
    if (args.operands.size() > (install ? 2u : 1u))
        return usage_error(self, install ? "expected at most one DLL" : "unregister takes nothing more");
    // Stays empty for unregister, which needs no file.
    std::string file;
    if (install) {
        if (args.operands.size() == 2) {
            std::error_code ec;
            const std::filesystem::path given(args.operands[1]);
            if (!std::filesystem::is_regular_file(given, ec))
                return fail(self, args.operands[1] + ": no such library file");
            // The registered path is used later by other processes, such as the Event Viewer,
            // whose current directory is not this one, so a relative name would not lead them to
            // the file.
            file = std::filesystem::absolute(given, ec).string();
            if (ec) return fail(self, args.operands[1] + ": " + ec.message());
        } else {
            file = loaded_library();
            if (file.empty()) return fail(self, "the library does not tell where it lies; name the DLL");
        }
    }
    std::string why;
    if (!os_event_source(install, file, why)) return fail(self, "cannot " + action + " the event source: " + why);
    out_text(install ? "registered " + os_event_source_key() + "\n  EventMessageFile " + file + "\n"
                     : "removed " + os_event_source_key() + "\n");
    return out_finish(self, kExitOk);
}

}  // namespace

extern const Command eventlog_command{
    "eventlog", "register [DLL] | unregister",
    "Registers the library's event source with the Windows event log, or removes it.",
    "register writes the event source quelvorlib of the Application log\n"
    "(HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\\n"
    "quelvorlib) with EventMessageFile, the DLL that holds the message table (the\n"
    "one this tool has loaded, unless DLL names another), and TypesSupported;\n"
    "the Event Viewer then shows the library's fatal reports as their own text.\n"
    "unregister removes the key again (nothing to do is no failure). Both need an\n"
    "administrator. Elsewhere, where reports go to syslog, there is nothing to\n"
    "register and both fail.\n",
    run_eventlog};

}  // namespace qvtool
