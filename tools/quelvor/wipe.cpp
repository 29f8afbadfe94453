// wipe: overwrite files and delete them.
#include "tool.hpp"

namespace qvtool {

namespace {

int run_wipe(const Command& self, const Args& args) {
    if (args.operands.empty()) return usage_error(self, "no file given");
    int status = kExitOk;
    for (const std::string& name : args.operands) {
        const int32_t rc = WIPE_File(name.c_str(), 0);
        if (rc != SUCCESS_NO_ERROR) status = report(name, rc);
    }
    return status;
}

}  // namespace

extern const Command wipe_command{
    "wipe", "", "FILE...", "Overwrites each FILE several times and deletes it.",
    "The contents are overwritten in place (zeros, ones, two bit patterns, random\n"
    "bytes twice, checked, then zeros) and the file is removed. A file that cannot\n"
    "be opened for writing is left alone and reported.\n",
    run_wipe};

}  // namespace qvtool
