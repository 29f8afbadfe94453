// deskey check: whether DES keys are weak or semi-weak.
#include "tool.hpp"

namespace qvtool {

namespace {

// 0, WEAK_KEY_ERROR, or the problem of a malformed key in `problem`.
int32_t check_key(std::string& key, std::string& problem) {
    // A malformed key leaves rc at SUCCESS_NO_ERROR and sets only problem, so the caller has to
    // look at problem before it trusts rc.
    int32_t rc = SUCCESS_NO_ERROR;
    if (!all_hex_digits(key)) problem = "not hex digits";
    else if (key.size() != 16 && key.size() != 32 && key.size() != 48)
        problem = "16, 32 or 48 hex digits expected, got " + std::to_string(key.size());
    else rc = DES_CheckKeyHex(key.c_str());
    // The wipe covers malformed keys too. The caller's string is cleared through the reference,
    // and the messages carry at most the number of digits, so no part of the key is kept for them.
    wipe(key);
    return rc;
}

int run_deskey(const Command& self, const Args& args) {
    if (args.operands.empty() || args.operands[0] != "check")
        return usage_error(self, args.operands.empty() ? "expected 'check' and a key"
                                                       : "unknown action '" + args.operands[0] + "'");
    if (args.operands.size() < 2) return usage_error(self, "the key (HEXKEY, or \"-\") is missing");
    std::vector<std::string> keys(args.operands.begin() + 1, args.operands.end());
    // "-" means standard input only when it stands alone; next to other keys it is checked as a
    // key like them.
    const bool from_stdin = keys.size() == 1 && keys[0] == "-";
    if (from_stdin) {
        // One key a line.
        SecretBytes raw;
        if (!read_secret_file(self, "-", 1 << 20, raw)) return kExitFail;
        keys.clear();
        std::string line;
        // The loop runs one step past the end and takes a newline there, so a last line without
        // one still counts. If the input does end in a newline, the extra step only finds an empty
        // line.
        for (std::size_t i = 0; i <= raw.size(); ++i) {
            const char c = i < raw.size() ? static_cast<char>(raw.v[i]) : '\n';
            if (c == '\n') {
                // Dropping the '\r' lets files with CRLF line ends pass. Empty lines are skipped
                // and not counted, so "key 2" is the second key and not always the second line.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) keys.push_back(line);
                // The same string collects the next key, so this relies on wipe leaving it empty.
                wipe(line);
            } else {
                line += c;
            }
        }
    }
    // Only failures assign to status, so a good key after a bad one does not turn the result back
    // to success.
    int status = kExitOk;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Keys are named by their position, never echoed.
        const std::string what = keys.size() > 1 ? "key " + std::to_string(i + 1) : "key";
        std::string problem;
        const int32_t rc = check_key(keys[i], problem);
        if (!problem.empty()) {
            // A malformed key on the command line ends the run as a usage error, while one from
            // standard input is reported and the keys after it are still checked.
            if (!from_stdin) return usage_error(self, what + ": " + problem);
            status = fail(self, what + ": " + problem);
        } else if (rc == SUCCESS_NO_ERROR) {
            out_text(what + ": ok\n");
        } else {
            status = fail(self, what + ": a weak or semi-weak DES key (" + error_name(rc) + ")");
        }
    }
    return out_finish(self, status);
}

}  // namespace

extern const Command deskey_command{
    "deskey", "check HEXKEY...|-",
    "Checks DES keys for the weak and semi-weak keys.",
    "Each HEXKEY is one, two or three DES keys as 16, 32 or 48 hex digits (Triple\n"
    "DES keys are checked part by part); \"-\" reads one key a line from standard\n"
    "input, which keeps them off the command line. Parity bits are ignored: a key\n"
    "that differs from a weak key only in its parity bits is weak too. Prints\n"
    "\"key: ok\" for a key that is none of them; a weak key is reported on standard\n"
    "error and the exit status is 1.\n",
    run_deskey};

}  // namespace qvtool
