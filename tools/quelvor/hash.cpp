// hash: message digests of files in the checksum dialect of sha256sum: one
// "DIGEST  NAME" line each (or "ALG (NAME) = DIGEST" with --tag), and -c to
// check such lines.
#include "os.hpp"
#include "streams.hpp"
#include "tool.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace qvtool {

namespace {

// Entries with letter 0 exist in the long form only and are looked up by that name; nullptr in the
// third place marks an option without a value.
const Opt kOpts[] = {
    {'a', "algorithm", "ALG", "sha1, sha224, sha256 (the default), sha384, sha512, md5,\nmd2 or rmd160",
     "sha1 sha224 sha256 sha384 sha512 md5 md2 rmd160"},
    {'c', "check", nullptr, "read digests from the FILEs and check them"},
    {0, "tag", nullptr, "print BSD-style lines: ALG (NAME) = DIGEST"},
    {'b', "binary", nullptr, "mark the files as read in binary mode: '*' before each\nname (the same bytes are read either way)"},
    {'t', "text", nullptr, "mark the files as read in text mode: a space before each\nname (the default)"},
    {0, "raw", nullptr, "print the raw digests only, one after another"},
    {0, "dos-text", nullptr, "read as text written on Windows: CR LF counts as LF and\na Ctrl-Z byte ends the data"},
    {0, "quiet", nullptr, "with --check: print no OK lines"},
    {0, "status", nullptr, "with --check: print nothing; the exit status tells"},
    {0, "strict", nullptr, "with --check: fail on improperly formatted lines"},
    {0, "ignore-missing", nullptr, "with --check: skip files that do not exist"},
};

// The text mode of the library's file functions, a piece at a time: a CR
// that ends a piece waits for the next byte.
class DosText {
public:
    explicit DosText(Stream& s) : s_(s) {}
    // cr_ and ended_ carry the state between pieces, so the result does not depend on where the
    // input is cut. For example a, CR, CR, LF becomes a, CR, LF: the second CR releases the first,
    // and the LF swallows the second.
    void update(const unsigned char* p, std::size_t n) {
        if (ended_) return;
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            // The byte after a held-back CR decides about it: before LF it is dropped, before
            // anything else, Ctrl-Z included, it is put out first. So this has to precede the test
            // for Ctrl-Z.
            if (cr_) {
                cr_ = false;
                if (c != '\n') out += '\r';
            }
            if (c == 0x1A) {
                ended_ = true;
                break;
            }
            if (c == '\r') cr_ = true;
            else out += static_cast<char>(c);
        }
        s_.update(reinterpret_cast<const unsigned char*>(out.data()), out.size());
        wipe(out);
    }
    // To be called after the last piece: a CR at the very end has no following byte to decide
    // about it and counts as data. When text mode is off, update was not called, cr_ is false and
    // this does nothing.
    void finish() {
        if (cr_ && !ended_) s_.update(reinterpret_cast<const unsigned char*>("\r"), 1);
        cr_ = false;
    }

private:
    Stream& s_;
    bool cr_ = false;
    bool ended_ = false;
};

// The digest of one opened input, raw; false with the reason printed when a
// read fails.
bool digest_of(const Command& self, const HashAlg& alg, Input& in, bool dos_text, std::string& raw) {
    auto s = digest_stream(alg);
    DosText text(*s);
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        if (dos_text) text.update(p, n);
        else s->update(p, n);
    });
    if (rc != SUCCESS_NO_ERROR) return fail_input(self, in, rc), false;
    text.finish();
    // The stream's finish writes the digest straight into raw, so the string must have its full
    // length first.
    raw.assign(s->size(), '\0');
    s->finish(reinterpret_cast<unsigned char*>(raw.data()));
    return true;
}

// A name as sha256sum writes it: a name holding a backslash, a newline or a
// carriage return is written with those escaped, and its line starts with a
// backslash. Where a backslash separates directories (Windows) it is a part
// of the path as typed, so only a newline or a carriage return (which names
// there cannot hold) would call for that.
bool needs_escape(const std::string& name) {
    return name.find_first_of(os_backslash_separates() ? "\n\r" : "\\\n\r") != std::string::npos;
}

// One pass over the source, so the backslashes it adds are not escaped again. The backslash itself
// is escaped too, or unescape could not tell a backslash followed by n from a newline.
std::string escaped(const std::string& name) {
    std::string s;
    for (char c : name) {
        if (c == '\\') s += "\\\\";
        else if (c == '\n') s += "\\n";
        else if (c == '\r') s += "\\r";
        else s += c;
    }
    return s;
}

// The reverse; false for a backslash before anything else.
bool unescape(const std::string& text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape. Otherwise the index now stands on the
        // character after it.
        if (++i == text.size()) return false;
        if (text[i] == '\\') name += '\\';
        else if (text[i] == 'n') name += '\n';
        else if (text[i] == 'r') name += '\r';
        else return false;
    }
    return true;
}

// The mode marks of sha256sum: the last of -b and -t counts; 0 when neither.
char mode_mark(const Args& args) {
    char mark = 0;
    for (const Args::Option& o : args.options)
        if (o.letter == 'b' || o.letter == 't') mark = o.letter;
    return mark;
}

// A file that fails does not stop the others: its status is kept, no later success sets it back,
// and the loop goes on.
int print_digests(const Command& self, const Args& args, const HashAlg& alg) {
    const std::string separator = mode_mark(args) == 'b' ? " *" : "  ";
    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    int status = kExitOk;
    for (const std::string& name : names) {
        Input in(name);
        std::string raw;
        if (!in.open()) {
            status = fail_input(self, in, OPEN_ERROR);
            continue;
        }
        if (!digest_of(self, alg, in, args.has("dos-text"), raw)) {
            status = kExitFail;
            continue;
        }
        if (args.has("raw")) {
            out_text(raw);
            continue;
        }
        const std::string digest = hex_of(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), true);
        // The escaped name and the leading backslash go together, since parse_line undoes escapes
        // only when it finds that mark. The name a, newline, b gives \DIGEST  a\nb on one line.
        const std::string shown = needs_escape(name) ? escaped(name) : name;
        const std::string mark = needs_escape(name) ? "\\" : "";
        out_text(args.has("tag") ? mark + alg.tag + " (" + shown + ") = " + digest + "\n"
                                 : mark + digest + separator + shown + "\n");
    }
    return out_finish(self, status);
}

// ---- --check --------------------------------------------------------------

struct CheckLine {
    // Points to an entry of hash_algs() or to the caller's fallback; not owned here.
    const HashAlg* alg = nullptr;
    std::string digest;  // lower-case hex
    std::string name;
};

// An error while asking counts as existing, so --ignore-missing skips only files known to be
// absent; one whose state cannot be told is still reported.
bool path_exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(name), ec) || ec;
}

bool is_hex_of_length(const std::string& s, std::size_t n) { return s.size() == n && all_hex_digits(s); }

// Reads "DIGEST  NAME", "DIGEST *NAME" and "ALG (NAME) = DIGEST", each perhaps
// escaped; false for a line that is neither.
bool parse_line(std::string line, const HashAlg& fallback, CheckLine& out) {
    // Only leading blanks are dropped, as trailing ones may belong to the name. A line of nothing
    // but blanks becomes empty and fails the length test below.
    const std::size_t start = line.find_first_not_of(" \t");
    line = start == std::string::npos ? "" : line.substr(start);
    const bool escapes = !line.empty() && line[0] == '\\';
    if (escapes) line.erase(0, 1);
    // BSD style: the algorithm's tag, " (", the name, ") = ", the digest.
    const std::size_t paren = line.find(" (");
    // Taking the first " (" and the last ") = " lets the name hold either text: TAG (a) = b) =
    // DIGEST gives the name a) = b.
    const std::size_t eq = line.rfind(") = ");
    if (paren != std::string::npos && eq != std::string::npos && eq > paren) {
        // The tag chooses the algorithm, so one list can mix several, whatever -a says. If no tag
        // fits, the line is still tried in the plain form below; once a tag fits, a bad digest or
        // name fails the line at once.
        for (const HashAlg& a : hash_algs()) {
            if (line.compare(0, paren, a.tag) != 0 || paren != std::string(a.tag).size()) continue;
            const std::string digest = lower(line.substr(eq + 4));
            if (!is_hex_of_length(digest, 2 * static_cast<std::size_t>(a.length))) return false;
            const std::string name = line.substr(paren + 2, eq - paren - 2);
            // The comma expression stores the name as it stands and yields false, meaning no
            // failure; an escaped name fails when unescape does.
            if (escapes ? !unescape(name, out.name) : (out.name = name, false)) return false;
            out.alg = &a;
            out.digest = digest;
            return !out.name.empty();
        }
    }
    // The plain form does not name its algorithm, so fallback decides, with two hex digits a byte.
    // For sha256 n is 64: digits at 0 to 63, a space at 64, a space or '*' at 65, the name from
    // 66, so at least 67 characters.
    const std::size_t n = 2 * static_cast<std::size_t>(fallback.length);
    if (line.size() < n + 3 || line[n] != ' ' || (line[n + 1] != ' ' && line[n + 1] != '*')) return false;
    const std::string digest = lower(line.substr(0, n));
    if (!is_hex_of_length(digest, n)) return false;
    const std::string name = line.substr(n + 2);
    if (escapes ? !unescape(name, out.name) : (out.name = name, false)) return false;
    out.alg = &fallback;
    out.digest = digest;
    return true;
}

// A list's name in the checker's messages, quoted as sha256sum quotes it: as
// it stands when it holds only characters a shell takes literally, else in
// single quotes (double quotes around a single quote).
std::string quoted_list_name(const std::string& name) {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("%+,-./:=@_^", c) != nullptr;
    });
    if (plain) return name;
    // A single quote inside goes in double quotes where nothing else there is special.
    if (name.find('\'') != std::string::npos && name.find_first_of("\"$`\\!") == std::string::npos)
        return "\"" + name + "\"";
    // Each single quote inside closes the quoting, adds an escaped one and opens it again: it's $5
    // becomes 'it'\''s $5'. An empty name becomes a pair of quotes.
    std::string q = "'";
    for (const char c : name) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Each list is read in pieces, cut into lines and judged by its own counters. Only status lasts
// from list to list, and it is not set back to kExitOk, so one failed list fails the run.
int check_digests(const Command& self, const Args& args, const HashAlg& fallback) {
    const bool quiet = args.has("quiet"), status_only = args.has("status");
    std::vector<std::string> lists = args.operands;
    if (lists.empty()) lists.push_back("-");
    int status = kExitOk;
    for (const std::string& list_name : lists) {
        Input list(list_name);
        if (!list.open()) {
            status = fail_input(self, list, OPEN_ERROR);
            continue;
        }
        // verified counts files whose digest was computed, matching or not; proper counts lines
        // that parsed, including those whose file is then skipped as missing.
        std::size_t bad_lines = 0, unreadable = 0, mismatched = 0, verified = 0, proper = 0;
        std::string line, pending;
        // first_line is true while a byte-order mark may still be under way; once cleared it stays
        // so, and later marks are ordinary text.
        bool read_failed = false, first_line = true;
        const char* utf16 = nullptr;
        std::vector<unsigned char> buf(kPiece);
        // Takes one line without its LF. A CR at the end is dropped, so lists with CR LF work;
        // blank lines and those starting with # are skipped without counting as badly formatted.
        auto check_one = [&](std::string text) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            const std::size_t first = text.find_first_not_of(" \t");
            if (first == std::string::npos || text[first] == '#') return;
            CheckLine c;
            if (!parse_line(text, fallback, c)) {
                ++bad_lines;
                return;
            }
            ++proper;
            std::string shown = c.name;
            // Unlike in a printed digest line, a name is escaped here only for a newline or a
            // carriage return; one holding just backslashes is shown as it is.
            if (c.name.find_first_of("\n\r") != std::string::npos) shown = std::string(1, '\\').append(escaped(c.name));
            Input in(c.name);
            std::string raw;
            const bool opened = in.open();
            // Asked only after open has failed, so a file that exists but cannot be opened still
            // counts as unreadable.
            if (!opened && args.has("ignore-missing") && !path_exists(c.name)) return;
            if (!opened) fail_input(self, in, OPEN_ERROR);
            if (!opened || !digest_of(self, *c.alg, in, args.has("dos-text"), raw)) {
                ++unreadable;
                if (!status_only) out_text(shown + ": FAILED open or read\n");
                return;
            }
            ++verified;
            const bool ok = hex_of(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), true) == c.digest;
            if (!ok) ++mismatched;
            if (!status_only && (!ok || !quiet)) out_text(shown + (ok ? ": OK\n" : ": FAILED\n"));
        };
        for (;;) {
            const std::int64_t n = list.read(buf.data(), buf.size());
            if (n < 0) {
                read_failed = true;
                break;
            }
            if (n == 0) break;
            // The text in line outlives the buffer, so a line cut by the end of one piece goes on
            // with the next.
            for (std::int64_t i = 0; i < n && !utf16; ++i) {
                const char ch = static_cast<char>(buf[static_cast<std::size_t>(i)]);
                if (ch == '\n') {
                    check_one(line);
                    line.clear();
                    first_line = false;
                    continue;
                }
                line += ch;
                // A list saved by Notepad or PowerShell may start with a
                // byte-order mark: UTF-8's is skipped, UTF-16 is refused.
                if (first_line && line == "\xEF\xBB\xBF") {
                    line.clear();
                    first_line = false;
                }
                // The second byte decides: FF FE or FE FF ends the reading before any line is
                // checked, EF BB waits for a possible third byte, and anything else rules out a
                // mark.
                if (first_line && line.size() == 2) {
                    if (line == "\xFF\xFE") utf16 = "little-endian";
                    else if (line == "\xFE\xFF") utf16 = "big-endian";
                    else if (line != "\xEF\xBB") first_line = false;
                }
            }
            if (utf16) break;
        }
        const std::string quoted = quoted_list_name(list.shown());
        if (utf16) {
            status = fail(self, quoted + ": the list is UTF-16 text (" + utf16 +
                                    "), which hash does not read; save it as UTF-8");
            continue;
        }
        if (!line.empty()) check_one(line);
        std::fflush(stdout);
        // After a read failure the summary of what was checked so far still follows, while a list
        // without proper lines ends here.
        if (read_failed) {
            status = fail_input(self, list, READ_ERROR);
        } else if (proper == 0) {
            status = fail(self, quoted + ": no properly formatted checksum lines found");
            continue;
        }
        if (!status_only) {
            // fail is called here for its message only; the exit status is decided below, where
            // badly formatted lines count only with --strict.
            if (bad_lines) fail(self, "WARNING: " + plural(bad_lines, "line is", "lines are") + " improperly formatted");
            if (unreadable) fail(self, "WARNING: " + plural(unreadable, "listed file", "listed files") + " could not be read");
            if (mismatched)
                fail(self, "WARNING: " + plural(mismatched, "computed checksum", "computed checksums") + " did NOT match");
        }
        // Catches a list whose files are all missing: each was skipped without an error, so a run
        // that checked nothing would otherwise pass as a success.
        if (args.has("ignore-missing") && verified == 0 && unreadable == 0 && mismatched == 0)
            status = fail(self, quoted + ": no file was verified");
        if (unreadable || mismatched || (bad_lines && args.has("strict"))) status = kExitFail;
    }
    return out_finish(self, status);
}

int run_hash(const Command& self, const Args& args) {
    const std::string name = args.value('a', "sha256");
    const HashAlg* alg = find_hash(name);
    if (alg == nullptr) return usage_error(self, "-a: unknown algorithm '" + name + "' (" + hash_names() + ")");
    const bool check = args.has('c');
    // Only check_digests looks at these, so without --check they are refused rather than silently
    // ignored.
    for (const char* only : {"quiet", "status", "strict", "ignore-missing"})
        if (!check && args.has(only)) return usage_error(self, std::string("--") + only + " goes with --check");
    if (check && (args.has("tag") || args.has("raw")))
        return usage_error(self, "--check reads digests; --tag and --raw print them");
    if (check && mode_mark(args))
        return usage_error(self, "the --binary and --text options are meaningless when verifying checksums");
    if (args.has("tag") && args.has("raw")) return usage_error(self, "--tag and --raw are two forms: give one");
    // The last mark counts, so --tag -t -b passes while --tag -b -t does not. -b is accepted
    // although the BSD form shows no mark.
    if (args.has("tag") && mode_mark(args) == 't') return usage_error(self, "--tag does not support --text mode");
    return check ? check_digests(self, args, *alg) : print_digests(self, args, *alg);
}

}  // namespace

extern const Command hash_command{
    "hash", "[OPTIONS] [FILE...]", "Prints or checks the message digest of each FILE (or of standard input).",
    "One line per file: the digest in lower-case hex, two spaces, the name (\"-\" for\n"
    "standard input), as sha256sum writes them. A name holding a backslash, a newline\n"
    "or a carriage return is written with \\\\, \\n and \\r and its line starts with a\n"
    "backslash; on Windows, where a backslash separates directories, a name is\n"
    "written as typed. --check reads such lines, and BSD-style lines of any of the\n"
    "algorithms, and prints NAME: OK or NAME: FAILED for each; the exit status is 1\n"
    "when a digest differs or a file cannot be read. A list may start with UTF-8's\n"
    "byte-order mark; a UTF-16 list is refused. Files of any size and standard\n"
    "input are read in pieces.\n"
    "-b (--binary) writes a space and '*' instead of the two spaces, as sha256sum\n"
    "does in binary mode; the bytes read are the same. --check reads either mark.\n",
    run_hash, kOpts};

}  // namespace qvtool
