// deskey check: whether DES keys are weak or semi-weak.
#include "tool.hpp"

namespace qvtool {

namespace {

int run_deskey(const Command& self, const Args& args) {
    if (args.operands.empty() || args.operands[0] != "check")
        return usage_error(self, args.operands.empty() ? "expected 'check' and a key"
                                                       : "unknown action '" + args.operands[0] + "'");
    if (args.operands.size() < 2) return usage_error(self, "the key (HEXKEY) is missing");
    int status = kExitOk;
    for (std::size_t i = 1; i < args.operands.size(); ++i) {
        std::string key = args.operands[i];
        // Keys are named by their position, never echoed.
        const std::string what = args.operands.size() > 2 ? "key " + std::to_string(i) : "key";
        int32_t rc = SUCCESS_NO_ERROR;
        if (!all_hex_digits(key)) rc = BAD_FORMAT_ERROR;
        else if (key.size() != 16 && key.size() != 32 && key.size() != 48) rc = BAD_KEY_LEN_ERROR;
        else rc = DES_CheckKeyHex(key.c_str());
        wipe(key);
        if (rc == SUCCESS_NO_ERROR) {
            out_text(what + ": ok\n");
        } else {
            const char* hint = rc == WEAK_KEY_ERROR      ? "a weak or semi-weak DES key"
                               : rc == BAD_KEY_LEN_ERROR ? "16, 32 or 48 hex digits expected"
                                                         : "hex digits only";
            status = report_message(what, error_text(rc) + ": " + hint);
        }
    }
    return out_finish(status);
}

}  // namespace

extern const Command deskey_command{
    "deskey", "", "check HEXKEY...",
    "Checks DES keys for the weak and semi-weak keys.",
    "Each HEXKEY is one, two or three DES keys as 16, 32 or 48 hex digits\n"
    "(Triple DES keys are checked part by part). Parity bits are ignored: a key\n"
    "that differs from a weak key only in its parity bits is weak too.\n"
    "Prints \"key: ok\" for a key that is none of them; a weak key is reported on\n"
    "standard error and the exit status is 1.\n",
    run_deskey};

}  // namespace qvtool
