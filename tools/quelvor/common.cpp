// The command line: parsing, help, error messages, numbers and names.
#include "tool.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qvtool {

// A letter of 0 marks an option without a short form, so it never matches. An option given by its
// long name is found as well, since parse_args stores the letter from the table, not the spelling
// typed.
bool Args::has(char letter) const {
    for (const Option& o : options)
        if (letter != 0 && o.letter == letter) return true;
    return false;
}

// For options that may have no letter. Those without a long name are stored with an empty one.
bool Args::has(const char* name) const {
    for (const Option& o : options)
        if (o.name == name) return true;
    return false;
}

// The last occurrence wins: "-m ecb -m cbc" gives cbc. The fallback is for an absent option only;
// one given with an empty value returns the empty value.
std::string Args::value(char letter, const std::string& fallback) const {
    const std::string* found = nullptr;
    for (const Option& o : options)
        if (letter != 0 && o.letter == letter) found = &o.value;
    return found ? *found : fallback;
}

std::string Args::value(const char* name, const std::string& fallback) const {
    const std::string* found = nullptr;
    for (const Option& o : options)
        if (o.name == name) found = &o.value;
    return found ? *found : fallback;
}

// Values and operands may hold keys or other secrets from the command line, so their text is
// overwritten before the memory is released.
Args::~Args() {
    for (Option& o : options) wipe(o.value);
    for (std::string& s : operands) wipe(s);
}

namespace {

// A copy of one argument that is wiped when it goes: it may hold a key.
struct ArgWord {
    std::string text;
    explicit ArgWord(const char* s) : text(s) {}
    ~ArgWord() { wipe(text); }
    // Not copyable, so that there is one buffer to wipe for each word.
    ArgWord(const ArgWord&) = delete;
    ArgWord& operator=(const ArgWord&) = delete;
};

}  // namespace

// The short form if there is one. An option without a letter must have a name, as it is used
// unchecked.
std::string option_name(const Opt& o) {
    return o.letter ? std::string("-") + o.letter : std::string("--") + o.name;
}

// Gives "-m, --mode MODE" for a full entry; the parts an entry lacks are left out along with their
// separators.
std::string option_label(const Opt& o) {
    std::string s;
    if (o.letter) s += std::string("-") + o.letter;
    if (o.letter && o.name) s += ", ";
    if (o.name) s += std::string("--") + o.name;
    if (o.value) s += std::string(" ") + o.value;
    return s;
}

// Stops at the first bad word and returns false with the reason in problem; out then keeps what
// was parsed before it. A request for help does not stop the parsing, so a later mistake is still
// reported. Missing or conflicting options are left to the commands.
bool parse_args(const Command& cmd, int argc, char** argv, int first, Args& out, bool& help,
                std::string& problem) {
    help = false;
    const std::span<const Opt> table = cmd.opts;
    // Takes letter and name from the table entry, so that both lookups of Args work whichever form
    // was typed.
    auto add = [&](const Opt& o, std::string value) {
        out.options.push_back({o.letter, o.name ? o.name : "", std::move(value)});
    };
    bool options_done = false;
    // No reallocation moves (and leaves behind) option values once parsed.
    out.options.reserve(static_cast<std::size_t>(argc));
    for (int i = first; i < argc; ++i) {
        const ArgWord word(argv[i]);
        const std::string& arg = word.text;
        // A lone "-" is an operand, as it stands for a standard stream, and so is a word such as
        // "-5", which would be a negative number. A digit therefore cannot begin a word of short
        // options.
        const bool looks_like_option = arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
        if (options_done || !looks_like_option) {
            out.operands.push_back(arg);
            continue;
        }
        // Only the first "--" is dropped; a later one is an operand like any other word.
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help") {
            help = true;
            continue;
        }
        if (arg[1] == '-') {
            // --name, --name=value or --name value.
            const std::size_t eq = arg.find('=');
            // For "--iv=00" the sign is at 4, so the name is the 2 characters from position 2. The
            // value starts after the first "=", and further ones belong to it.
            const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const Opt* o = nullptr;
            for (const Opt& t : table)
                if (t.name && name == t.name) o = &t;
            if (o == nullptr) {
                problem = "unknown option --" + name;
                return false;
            }
            if (!o->value) {
                // Even an empty value, as in "--decode=", is refused for a plain switch.
                if (eq != std::string::npos) {
                    problem = "option --" + name + " takes no value";
                    return false;
                }
                add(*o, "");
            } else if (eq != std::string::npos) {
                add(*o, arg.substr(eq + 1));
            } else if (i + 1 < argc) {
                // The next word is taken whatever it looks like, so a value may begin with "-" or
                // be "-" itself. Advancing i keeps it from being parsed again.
                add(*o, argv[++i]);
            } else {
                problem = "option --" + name + " needs a value";
                return false;
            }
            continue;
        }
        // Several switches can share a word: "-di" is -d and -i. The first letter that takes a
        // value ends the word.
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const char letter = arg[j];
            // Looked at before the table, so no command can use h as a letter of its own.
            if (letter == 'h') {
                help = true;
                continue;
            }
            const Opt* o = nullptr;
            for (const Opt& t : table)
                if (t.letter != 0 && t.letter == letter) o = &t;
            if (o == nullptr) {
                problem = std::string("unknown option -") + letter;
                return false;
            }
            if (!o->value) {
                add(*o, "");
                continue;
            }
            // The value is the rest of this word ("-asha1") or the next word.
            if (j + 1 < arg.size()) {
                // "-w76" gives "76". An "=" is not special after a short option: "-w=76" gives
                // "=76".
                add(*o, arg.substr(j + 1));
            } else if (i + 1 < argc) {
                add(*o, argv[++i]);
            } else {
                problem = std::string("option -") + letter + " needs a value";
                return false;
            }
            // The rest of the word, if any, was the value and must not be read as letters.
            break;
        }
    }
    return true;
}

// Fills lines greedily, treating line breaks in the text as spaces. The first line gets no indent,
// because the caller has already written that far; the later ones get it here. A word longer than
// the room stays whole on a line of its own.
std::string fill_words(const std::string& text, std::size_t indent) {
    std::string out, line;
    // At least 20 columns, however deep the indent; the test also keeps the unsigned subtraction
    // from wrapping around.
    const std::size_t room = kHelpWidth > indent + 20 ? kHelpWidth - indent : 20;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \n", at);
        if (begin == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \n", begin), text.size());
        const std::string word = text.substr(begin, end - begin);
        // The 1 is the space between. With room for 20, a line of 12 takes a word of 7 but not one
        // of 8.
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end;
    }
    return out + line;
}

void print_usage(const Command& cmd, std::FILE* to) {
    // The length of this text is also the indent of the synopsis, so its further lines start under
    // the first: 19 columns for enc.
    const std::string head = std::string("usage: quelvor ") + cmd.name + " ";
    std::fprintf(to, "%s%s\n\n%s\n", head.c_str(), fill_words(cmd.synopsis, head.size()).c_str(),
                 fill_words(cmd.summary, 0).c_str());
    if (!cmd.opts.empty()) {
        std::fprintf(to, "\n");
        constexpr std::size_t kColumn = 24;
        for (const Opt& o : cmd.opts) {
            const std::string label = option_label(o);
            // The help lines up after the labels, or starts below a long one.
            const std::string help = fill_words(o.help, kColumn);
            // Two spaces, a field of 20 and two spaces make the 24 columns that the help is
            // indented by. "-m, --mode MODE" has 15 characters and fits; "-a, --algorithm CIPHER"
            // has 22 and gets a line of its own.
            if (label.size() <= kColumn - 4) {
                std::fprintf(to, "  %-*s  %s\n", static_cast<int>(kColumn - 4), label.c_str(), help.c_str());
            } else {
                std::fprintf(to, "  %s\n%s%s\n", label.c_str(), std::string(kColumn, ' ').c_str(), help.c_str());
            }
        }
    }
    // Printed as it stands, not refilled: the text brings its own line breaks. It may be empty but
    // not null.
    if (cmd.details[0]) std::fprintf(to, "\n%s", cmd.details);
}

// Returns the exit status so that a caller can report and return in one statement. Standard output
// is flushed first, which puts what was already written ahead of the message when both go to one
// place.
int usage_error(const Command& cmd, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "quelvor %s: %s\nTry 'quelvor help %s' for more information.\n", cmd.name, message.c_str(),
                 cmd.name);
    return kExitUsage;
}

// For failures of the work itself, with a different exit status from usage errors and no hint at
// the help.
int fail(const Command& cmd, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "quelvor %s: %s\n", cmd.name, message.c_str());
    return kExitFail;
}

int fail_code(const Command& cmd, const std::string& what, int32_t code) {
    return fail(cmd, what + ": " + error_text(code));
}

// Takes a code of either sign, as some library functions return it negated. The first lookup,
// without a buffer, asks for the length; the second fills the text.
std::string error_text(int32_t code) {
    if (code < 0) code = -code;
    const int32_t needed = API_ErrorLookup(nullptr, 0, code);
    if (needed > 0) {
        // One more than the length, for the terminating NUL; the resize below cuts it off again.
        std::string text(static_cast<std::size_t>(needed) + 1, '\0');
        const int32_t n = API_ErrorLookup(text.data(), needed, code);
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return text;
    }
    // Codes that some functions return but the error table has no row for.
    const char* what = nullptr;
    switch (code) {
        case SELFTEST_FAILED_CODE: what = "A self-test failed"; break;
        case NOT_SUPPORTED_CODE: what = "Option not supported"; break;
        case CORRUPT_DATA_CODE: what = "The compressed data is corrupt"; break;
        case MISSING_POINTER_CODE: what = "A required pointer is missing"; break;
        default: what = "Unknown error"; break;
    }
    // Ends in parentheses so that error_name can take the code from it.
    return std::string(what) + " (code " + std::to_string(code) + ")";
}

// Takes what stands in the last parentheses of the message: "Unknown error (code 99)" gives "code
// 99". A message without them gives the number in the same form.
std::string error_name(int32_t code) {
    const std::string text = error_text(code);
    const std::size_t open = text.rfind('(');
    // The search is tested first because the text may be empty, and back() needs at least one
    // character.
    if (open == std::string::npos || text.back() != ')') return "code " + std::to_string(code < 0 ? -code : code);
    return text.substr(open + 1, text.size() - open - 2);
}

// Reads an optional sign and then decimal digits, or hex digits after 0x, up to the end of the
// text. On failure value is left untouched. Hex gives a magnitude, not a bit pattern: 0xFFFFFFFF
// is out of range, not -1.
bool parse_int32(const std::string& text, int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    // Needs a digit place after the prefix; a bare "0x" stays decimal and fails at the x.
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        if (d >= base) return false;
        v = v * base + d;
        // 0x80000000 itself must pass, as its negative is the smallest 32-bit value. Anything
        // above sticks at one more, which fails with either sign, so a long row of digits cannot
        // overflow v.
        if (v > int64_t{0x80000000}) v = int64_t{0x80000001};  // too large either way
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Prints the usage error itself, so a caller that gets false only has to return the exit status.
// Both bounds are inclusive.
bool count_option(const Command& cmd, const std::string& option, const std::string& text, int64_t min,
                  int64_t max, int64_t& value) {
    // Digits only, so that a number too large for 64 bits is still a number.
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // Signs and spaces are refused along with letters.
    if (text.empty() || digits != text.size()) {
        usage_error(cmd, option + ": not a number: '" + text + "'");
        return false;
    }
    // Leading zeros must not count towards the length tested below. A text of zeros only has no
    // other digit and becomes "0".
    std::size_t start = text.find_first_not_of('0');
    const std::string significant = start == std::string::npos ? "0" : text.substr(start);
    // Any number of 18 digits fits in 64 bits, so stoll cannot throw; the length has to be tested
    // first. No value of 10 to the 18th or more is accepted, whatever max is.
    if (significant.size() > 18 || std::stoll(significant) > max) {
        usage_error(cmd, option + ": too large (at most " + std::to_string(max) + ")");
        return false;
    }
    value = std::stoll(significant);
    if (value < min) {
        usage_error(cmd, option + ": must be at least " + std::to_string(min));
        return false;
    }
    return true;
}

// The cast matters: tolower is undefined for negative values, which a plain char can have.
std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// True for an empty string, so a caller that needs digits must check the length too.
bool all_hex_digits(const std::string& s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string hex_of(const unsigned char* data, std::size_t n, bool lower_case) {
    std::string out;
    // Sized for the largest piece, with one place for the NUL. Working in pieces also keeps the
    // lengths within the 32 bits that the library call takes.
    std::vector<char> buf(2 * std::min(n, kPiece) + 1);
    for (std::size_t off = 0; off < n; off += kPiece) {
        const std::size_t len = std::min(kPiece, n - off);
        const int32_t k = CNV_HexStrFromBytes(buf.data(), static_cast<int32_t>(2 * len), data + off,
                                              static_cast<int32_t>(len));
        if (k > 0) out.append(buf.data(), static_cast<std::size_t>(k));
    }
    // The library writes upper case, so lower case is a second pass.
    if (lower_case) out = lower(out);
    return out;
}

// ---- Hash algorithms ------------------------------------------------------

namespace {

// Brings the usual spellings to the form of the table: "SHA-256" and "sha_256" become "sha256",
// and "RIPEMD-160" becomes "rmd160" through the one alias.
std::string canonical(const std::string& name) {
    std::string s;
    for (char c : name)
        if (c != '-' && c != '_') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "ripemd160" ? "rmd160" : s;
}

}  // namespace

// Built at the first call and never changed, so the pointers that find_hash returns stay valid.
// The first field must be in the form canonical() gives, or the lookup cannot find the row.
const std::vector<HashAlg>& hash_algs() {
    static const std::vector<HashAlg> algs = {
        {"sha1", "SHA-1", "SHA1", OPT_HASH_SHA1, 20, true, true},
        {"sha224", "SHA-224", "SHA224", OPT_HASH_SHA224, 28, true, true},
        {"sha256", "SHA-256", "SHA256", OPT_HASH_SHA256, 32, true, true},
        {"sha384", "SHA-384", "SHA384", OPT_HASH_SHA384, 48, true, true},
        {"sha512", "SHA-512", "SHA512", OPT_HASH_SHA512, 64, true, true},
        {"md5", "MD5", "MD5", OPT_HASH_MD5, 16, true, false},
        {"md2", "MD2", "MD2", OPT_HASH_MD2, 16, false, false},
        {"rmd160", "RIPEMD-160", "RMD160", OPT_HASH_RMD160, 20, true, false},
    };
    return algs;
}

// Null for an unknown name, which the caller has to check.
const HashAlg* find_hash(const std::string& name) {
    const std::string want = canonical(name);
    for (const HashAlg& a : hash_algs())
        if (want == a.name) return &a;
    return nullptr;
}

// Joins the names in table order for messages and help. A null keep takes them all; otherwise only
// those it accepts.
std::string hash_names(bool (*keep)(const HashAlg&)) {
    std::string s;
    for (const HashAlg& a : hash_algs()) {
        if (keep && !keep(a)) continue;
        if (!s.empty()) s += ", ";
        s += a.name;
    }
    return s;
}

}  // namespace qvtool
