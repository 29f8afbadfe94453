// hex, unhex, b64, unb64: the text forms of binary data, between a file (or
// standard input) and standard output, a piece at a time.
#include "tool.hpp"

#include <algorithm>
#include <cctype>

namespace qvtool {

namespace {

const Opt kWrapOpt{'w', "wrap", "COLS", "break lines after COLS characters (0: one line)"};
const Opt kGarbageOpt{'i', "ignore-garbage", nullptr, "skip characters that are not Base64 instead of failing"};

const Opt kHexOpts[] = {kWrapOpt};
const Opt kB64Opts[] = {
    {'w', "wrap", "COLS", "break lines after COLS characters (default 76; 0: one line)"},
    {'d', "decode", nullptr, "decode, as unb64 does"},
    kGarbageOpt,
};
const Opt kUnb64Opts[] = {kGarbageOpt};

// Text to standard output, broken into lines of `cols` characters (0: none);
// a last line end once anything was written.
class Wrapped {
public:
    explicit Wrapped(std::size_t cols) : cols_(cols) {}
    void put(const char* p, std::size_t n) {
        any_ = any_ || n > 0;
        if (cols_ == 0) {
            out_write(p, n);
            return;
        }
        while (n > 0) {
            const std::size_t k = std::min(n, cols_ - column_);
            out_write(p, k);
            p += k;
            n -= k;
            column_ += k;
            if (column_ == cols_) {
                out_write("\n", 1);
                column_ = 0;
            }
        }
    }
    void finish() {
        if (any_ && (cols_ == 0 || column_ > 0)) out_write("\n", 1);
    }

private:
    std::size_t cols_;
    std::size_t column_ = 0;
    bool any_ = false;
};

// The one optional operand of the four subcommands: a file, or standard input.
bool open_input(const Command& self, const Args& args, Input& in, int& status) {
    if (args.operands.size() > 1) {
        status = usage_error(self, "too many operands");
        return false;
    }
    if (!in.open()) {
        status = fail_input(self, in, OPEN_ERROR);
        return false;
    }
    return true;
}

std::string operand(const Args& args) { return args.operands.empty() ? "-" : args.operands[0]; }

bool wrap_columns(const Command& self, const Args& args, std::size_t fallback, std::size_t& cols) {
    int64_t v = static_cast<int64_t>(fallback);
    if (args.has('w') && !count_option(self, "-w", args.value('w'), 0, 1 << 20, v)) return false;
    cols = static_cast<std::size_t>(v);
    return true;
}

int encode(const Command& self, const Args& args, bool b64) {
    std::size_t cols = 0;
    if (!wrap_columns(self, args, b64 ? 76 : 0, cols)) return kExitUsage;
    Input in(operand(args));
    int status = kExitOk;
    if (!open_input(self, args, in, status)) return status;
    Wrapped out(cols);
    std::vector<char> text;
    std::string carry;  // Base64: the bytes short of a whole group of three
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        if (!b64) {
            text.resize(2 * n + 1);
            const int32_t k = CNV_HexStrFromBytes(text.data(), static_cast<int32_t>(2 * n), p, static_cast<int32_t>(n));
            out.put(text.data(), static_cast<std::size_t>(k));
            return;
        }
        std::string bytes = carry + std::string(reinterpret_cast<const char*>(p), n);
        const std::size_t whole = bytes.size() / 3 * 3;
        carry = bytes.substr(whole);
        text.resize(whole / 3 * 4 + 1);
        const int32_t k = CNV_B64StrFromBytes(text.data(), static_cast<int32_t>(whole / 3 * 4),
                                              reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int32_t>(whole));
        out.put(text.data(), static_cast<std::size_t>(std::max(k, 0)));
        wipe(bytes);
    });
    if (rc != SUCCESS_NO_ERROR) return fail_input(self, in, rc);
    if (!carry.empty()) {
        char last[5];
        CNV_B64StrFromBytes(last, 4, reinterpret_cast<const unsigned char*>(carry.data()),
                            static_cast<int32_t>(carry.size()));
        out.put(last, 4);
        wipe(carry);
    }
    out.finish();
    return out_finish(self, kExitOk);
}

// Hex digits to bytes: every other character is skipped; an odd number of
// digits is an error at the end.
int decode_hex(const Command& self, Input& in) {
    std::string digits;
    std::vector<unsigned char> bytes;
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (std::isxdigit(p[i])) digits += static_cast<char>(p[i]);
        const std::size_t even = digits.size() / 2 * 2;
        bytes.resize(even / 2 + 1);
        const std::string now = digits.substr(0, even);
        const int32_t k = CNV_BytesFromHexStr(bytes.data(), static_cast<int32_t>(even / 2), now.c_str());
        out_write(bytes.data(), static_cast<std::size_t>(std::max(k, 0)));
        digits.erase(0, even);
    });
    if (rc != SUCCESS_NO_ERROR) return fail_input(self, in, rc);
    if (!digits.empty()) return out_finish(self, fail(self, in.shown() + ": an odd number of hex digits"));
    return out_finish(self, kExitOk);
}

bool is_b64(unsigned char c) { return std::isalnum(c) || c == '+' || c == '/'; }

// Base64 to bytes, as base64 -d reads it: line ends are skipped, any other
// character outside the alphabet is an error (or skipped with
// --ignore-garbage); padding closes a group, after which another may follow;
// the padding of the last group may be left out.
int decode_b64(const Command& self, Input& in, bool ignore_garbage) {
    std::string batch;  // whole groups without padding
    std::string group;  // the group being read
    std::vector<unsigned char> bytes;
    std::uint64_t offset = 0;
    std::string problem;
    auto flush = [&](const std::string& text) {
        bytes.resize(text.size() / 4 * 3 + 3);
        const int32_t k = CNV_BytesFromB64Str(bytes.data(), static_cast<int32_t>(bytes.size()), text.c_str());
        out_write(bytes.data(), static_cast<std::size_t>(std::max(k, 0)));
    };
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n && problem.empty(); ++i, ++offset) {
            const unsigned char c = p[i];
            if (c == '\n' || c == '\r') continue;
            const bool pad = c == '=';
            if (!pad && !is_b64(c)) {
                if (ignore_garbage) continue;
                problem = "a character that is not Base64 at byte " + std::to_string(offset);
                break;
            }
            // Padding may only end a group of two or three characters, and
            // nothing but padding follows it within the group.
            const bool padded_group = group.find('=') != std::string::npos;
            if ((pad && group.size() < 2) || (!pad && padded_group)) {
                problem = "misplaced \"=\" padding at byte " + std::to_string(offset);
                break;
            }
            group += static_cast<char>(c);
            if (group.size() < 4) continue;
            if (group.find('=') == std::string::npos) {
                batch += group;
            } else {
                flush(batch);
                batch.clear();
                flush(group);
            }
            group.clear();
        }
        if (batch.size() >= kPiece) {
            flush(batch);
            batch.clear();
        }
    });
    if (rc != SUCCESS_NO_ERROR) return fail_input(self, in, rc);
    if (problem.empty() && group.size() == 1) problem = "the last group has a single character";
    if (problem.empty()) {
        // A last group of two or three characters without its padding.
        const bool open_padding = group.find('=') != std::string::npos;
        flush(batch + (open_padding ? group.substr(0, group.find('=')) : group));
    }
    if (!problem.empty()) return out_finish(self, fail(self, in.shown() + ": invalid input: " + problem));
    return out_finish(self, kExitOk);
}

int decode(const Command& self, const Args& args, bool b64) {
    Input in(operand(args));
    int status = kExitOk;
    if (!open_input(self, args, in, status)) return status;
    return b64 ? decode_b64(self, in, args.has('i')) : decode_hex(self, in);
}

int run_hex(const Command& self, const Args& args) { return encode(self, args, false); }
int run_unhex(const Command& self, const Args& args) { return decode(self, args, false); }
int run_unb64(const Command& self, const Args& args) { return decode(self, args, true); }
int run_b64(const Command& self, const Args& args) {
    if (args.has('d')) {
        if (args.has('w')) return usage_error(self, "-w goes with encoding, not with -d");
        return decode(self, args, true);
    }
    if (args.has('i')) return usage_error(self, "--ignore-garbage goes with -d");
    return encode(self, args, true);
}

}  // namespace

extern const Command hex_command{"hex", "[-w COLS] [FILE]",
                                 "Writes the bytes of FILE (or standard input) as upper-case hex.",
                                 "One line unless -w breaks it.\n", run_hex, kHexOpts};

extern const Command unhex_command{
    "unhex", "[FILE]", "Writes the bytes that the hex text in FILE (or standard input) encodes.",
    "Both cases are read; spaces, line breaks, colons and any other characters that\n"
    "are not hex digits are skipped. An odd number of digits is an error.\n",
    run_unhex};

extern const Command b64_command{
    "b64", "[-w COLS] [-d [-i]] [FILE]", "Writes the bytes of FILE (or standard input) as Base64.",
    "The standard alphabet with \"=\" padding, in lines of 76 characters, as base64\n"
    "writes it; -d decodes, as unb64 does.\n",
    run_b64, kB64Opts};

extern const Command unb64_command{
    "unb64", "[-i] [FILE]", "Writes the bytes that the Base64 text in FILE (or standard input) encodes.",
    "Line breaks are skipped; any other character outside the alphabet is an error\n"
    "unless -i skips it. The \"=\" padding of the last group may be left out.\n",
    run_unb64, kUnb64Opts};

}  // namespace qvtool
