// wipe: overwrite files and delete them.
#include "tool.hpp"

namespace qvtool {

namespace {

// A failed file does not stop the run. A success leaves status alone and each failure overwrites
// it, so with two failures the later one's code is returned.
int run_wipe(const Command& self, const Args& args) {
    if (args.operands.empty()) return usage_error(self, "no file given");
    int status = kExitOk;
    for (const std::string& name : args.operands) {
        const int32_t rc = WIPE_File(name.c_str(), 0);
        if (rc == SUCCESS_NO_ERROR) continue;
        if (rc == OPEN_ERROR) {
            // The system's reason, when the file does not even open for reading.
            Input in(name);
            // If the name opens for reading, there is no system error to quote, so the message is
            // worded here.
            status = in.open() ? fail(self, name + ": not a regular file that may be written (OPEN_ERROR)")
                               : fail_input(self, in, rc);
            // Without this the same failure would be reported again by fail_code below.
            continue;
        }
        status = fail_code(self, name, rc);
    }
    return status;
}

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files link to it.
extern const Command wipe_command{
    "wipe", "FILE...", "Overwrites each FILE several times and deletes it.",
    "The contents are overwritten in place (zeros, ones, two bit patterns, random\n"
    "bytes twice, checked, then zeros) and the file is removed. Only regular files\n"
    "are wiped; a symbolic link is followed and removed. A file that cannot be\n"
    "opened for writing is left alone and reported. Copies the system keeps\n"
    "elsewhere (journals, snapshots, SSD cells) are not reached.\n",
    run_wipe};

}  // namespace qvtool
