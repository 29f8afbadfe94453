// Keys, passwords and salts from the command line, a file or standard input.
#include "tool.hpp"

namespace qvtool {

const Opt kKeyHexOpt{'k', "key", "HEXKEY",
                     "the key in hex; other users can read it in the process\n"
                     "list: only -K FILE, -K - and --key-file-raw keep a key off\nthe command line"};
const Opt kKeyFileOpt{'K', "key-file", "FILE", "read the key in hex from FILE (\"-\": standard input)"};
// With 0 in place of a letter there is no short form, so the functions below look this option up
// by its long name.
const Opt kKeyRawOpt{0, "key-file-raw", "FILE",
                     "the key is the whole of FILE, raw bytes (\"-\": standard\ninput), as 'quelvor rand -n 32' writes one"};
const Opt kKeyTextOpt{0, "key-text", "TEXT",
                      "the key is the bytes of TEXT; on the command line, so other\nusers can read it as they can -k"};

namespace {

// The most get_key accepts from a key file, in bytes, whether it holds hex text or raw bytes.
constexpr std::size_t kSecretFileLimit = 64 * 1024;

std::string bytes(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// Words the allowed length for an error message: 16 and 16 give "16 bytes (32 hex digits)", 16 and
// 32 give "16 to 32 bytes". A max of at least half of kMaxCall counts as no upper limit.
std::string bytes_rule(std::size_t min, std::size_t max) {
    if (min == max) return bytes(min) + " (" + std::to_string(2 * min) + " hex digits)";
    if (max >= kMaxCall / 2) return bytes(min) + " or more";
    return std::to_string(min) + " to " + bytes(max);
}

// What is wrong with a hex text that must give min to max bytes, or "".
std::string hex_problem(const std::string& text, std::size_t min, std::size_t max, const std::string& what) {
    if (!all_hex_digits(text)) return "not hex digits (only 0-9, a-f and A-F)";
    if (text.size() % 2 != 0) return "an odd number of hex digits (" + std::to_string(text.size()) + ")";
    const std::size_t got = text.size() / 2;
    if (got < min || got > max) return what + " needs " + bytes_rule(min, max) + ", got " + std::to_string(got);
    return "";
}

// Expects text that hex_problem has passed, since neither the digits nor an even count is checked
// here.
void decode(const std::string& text, SecretBytes& out) {
    out.v.assign(text.size() / 2, 0);
    // Each step takes an even number of digits, so no byte is split between pieces, and off / 2 is
    // the place of the piece's first byte in the output.
    for (std::size_t off = 0; off < text.size(); off += 2 * kPiece) {
        std::string piece = text.substr(off, 2 * kPiece);
        CNV_BytesFromHexStr(out.v.data() + off / 2, static_cast<int32_t>(piece.size() / 2), piece.c_str());
        wipe(piece);
    }
}

}  // namespace

// Takes text by value, so the wipe clears this function's copy and not the caller's string. On a
// problem out is left as it was and the error has already been reported.
bool hex_option(const Command& cmd, const std::string& option, std::string text, std::size_t min,
                std::size_t max, const std::string& what, SecretBytes& out) {
    const std::string problem = hex_problem(text, min, max, what);
    if (problem.empty()) decode(text, out);
    wipe(text);
    if (!problem.empty()) usage_error(cmd, option + ": " + problem);
    return problem.empty();
}

bool read_secret_file(const Command& cmd, const std::string& name, std::size_t limit, SecretBytes& out) {
    Input in(name);
    if (!in.open()) return fail_input(cmd, in, OPEN_ERROR), false;
    // The extra byte tells a file of exactly limit bytes from a longer one: with a limit of 65536,
    // a read of 65537 means too long.
    out.v.assign(limit + 1, 0);
    const std::int64_t n = in.read_full(out.v.data(), out.v.size());
    // This must come before the cast below, which would turn a negative result into a huge size.
    if (n < 0) return fail_input(cmd, in, READ_ERROR), false;
    if (static_cast<std::size_t>(n) > limit)
        return fail(cmd, in.shown() + ": more than " + std::to_string(limit) + " bytes: not a key file"), false;
    // Shrinking keeps the storage, so nothing is left unwiped.
    out.v.resize(static_cast<std::size_t>(n));
    return true;
}

bool key_from_stdin(const Args& args) {
    return (args.has('K') && args.value('K') == "-") || (args.has("key-file-raw") && args.value("key-file-raw") == "-");
}

std::string key_origin(const Args& args) {
    const std::string file = args.has('K') ? args.value('K') : args.value("key-file-raw");
    if (!args.has('K') && !args.has("key-file-raw")) return args.has('k') ? "-k: " : "--key-text: ";
    return (file == "-" ? std::string("standard input") : file) + ": ";
}

// Each pair says whether a reader will use standard input and what it wants from there. With three
// or more, the message names just the first two.
bool stdin_read_once(const Command& cmd, const std::vector<std::pair<bool, std::string>>& readers) {
    std::vector<std::string> wanting;
    for (const auto& [reading, what] : readers)
        if (reading) wanting.push_back(what);
    if (wanting.size() < 2) return true;
    usage_error(cmd, "standard input cannot give both " + wanting[0] + " and " + wanting[1]);
    return false;
}

// On success status gets back the value it came in with. On failure it holds the exit code:
// kExitFail when a file could not be read or was too long, kExitUsage otherwise.
bool get_key(const Command& cmd, const Args& args, const KeyRule& rule, SecretBytes& key, int& status) {
    const bool raw_file = args.has("key-file-raw");
    const int given = int{args.has('k')} + int{args.has('K')} + int{raw_file} + int{args.has("key-text")};
    const int outer = status;
    status = kExitUsage;
    if (given == 0)
        return usage_error(cmd, "the key is missing (-K FILE, --key-file-raw FILE, -k HEXKEY or --key-text TEXT)"),
               false;
    if (given > 1) return usage_error(cmd, "give the key once, with one of -k, -K, --key-file-raw and --key-text"), false;
    if (args.has('k')) {
        if (!hex_option(cmd, "-k", args.value('k'), rule.min, rule.max, rule.what, key)) return false;
        status = outer;
        return true;
    }
    // A key that cannot be read is a failure; one read but wrong, a usage
    // error wherever it came from.
    std::string problem;
    if (args.has("key-text")) {
        std::string text = args.value("key-text");
        key.v.assign(text.begin(), text.end());
        wipe(text);
    } else if (raw_file) {
        status = kExitFail;
        if (!read_secret_file(cmd, args.value("key-file-raw"), kSecretFileLimit, key)) return false;
    } else {
        // -K FILE: hex digits, with white space around them.
        status = kExitFail;
        SecretBytes raw;
        if (!read_secret_file(cmd, args.value('K'), kSecretFileLimit, raw)) return false;
        std::string text(raw.v.begin(), raw.v.end());
        const std::size_t b = text.find_first_not_of(" \t\r\n");
        const std::size_t e = text.find_last_not_of(" \t\r\n");
        // For " 0a1b\r\n" b is 1 and e is 4, which gives "0a1b". A blank file gives no digits, and
        // white space between digits stays in for hex_problem to judge.
        std::string digits = b == std::string::npos ? "" : text.substr(b, e - b + 1);
        wipe(text);
        problem = hex_problem(digits, rule.min, rule.max, rule.what);
        if (problem.empty()) decode(digits, key);
        else if (!all_hex_digits(digits)) problem += "; -K reads the key in hex (--key-file-raw FILE reads raw bytes)";
        wipe(digits);
    }
    // The only length check for --key-text and --key-file-raw. Testing problem first keeps the
    // message from a bad -K file, where key was never filled.
    if (problem.empty() && (key.size() < rule.min || key.size() > rule.max))
        problem = rule.what + " needs " + bytes_rule(rule.min, rule.max) + ", got " + std::to_string(key.size());
    // The key has been read by now, so what is still wrong is a usage error, not the kExitFail set
    // before reading.
    status = kExitUsage;
    if (!problem.empty()) return usage_error(cmd, key_origin(args) + problem), false;
    status = outer;
    return true;
}

}  // namespace qvtool
