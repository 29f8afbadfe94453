// hex, unhex, b64, unb64: the text forms of binary data, between a file (or
// standard input) and standard output, a piece at a time.
#include "tool.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace qvtool {

namespace {

const Opt kWrapOpt{'w', "wrap", "COLS", "break lines after COLS characters (0: one line)"};
const Opt kGarbageOpt{'i', "ignore-garbage", nullptr, "skip characters that are not Base64 instead of failing"};

const Opt kHexOpts[] = {kWrapOpt};
const Opt kB64Opts[] = {
    {'w', "wrap", "COLS", "break lines after COLS characters (default 76; 0: one line\nwithout a line end, as base64 -w 0)"},
    {'d', "decode", nullptr, "decode, as unb64 does"},
    kGarbageOpt,
};
const Opt kUnb64Opts[] = {kGarbageOpt};

// Text to standard output, broken into lines of `cols` characters (0: none);
// a last line end once anything was written. The lines of one put() are
// gathered in a buffer and written at once.
class Wrapped {
public:
    // `end_one_line`: whether text that is not broken into lines (cols 0) gets a
    // line end; base64 -w 0 writes none.
    Wrapped(std::size_t cols, bool end_one_line) : cols_(cols), end_one_line_(end_one_line) {}
    void put(const char* p, std::size_t n) {
        any_ = any_ || n > 0;
        if (cols_ == 0) {
            out_write(p, n);
            return;
        }
        lines_.resize(n + n / cols_ + 1);
        char* o = lines_.data();
        while (n > 0) {
            const std::size_t k = std::min(n, cols_ - column_);
            std::memcpy(o, p, k);
            o += k;
            p += k;
            n -= k;
            column_ += k;
            if (column_ == cols_) {
                *o++ = '\n';
                column_ = 0;
            }
        }
        out_write(lines_.data(), static_cast<std::size_t>(o - lines_.data()));
    }
    void finish() {
        if (any_ && (cols_ == 0 ? end_one_line_ : column_ > 0)) out_write("\n", 1);
    }

private:
    std::size_t cols_;
    bool end_one_line_;
    std::size_t column_ = 0;
    bool any_ = false;
    std::vector<char> lines_;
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
    Wrapped out(cols, !b64);
    std::vector<char> text(2 * kPiece + 1);
    // Base64: the bytes short of a whole group of three, completed from the
    // next piece; the whole groups of a piece are encoded where they lie.
    unsigned char carry[3];
    std::size_t held = 0;
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        if (!b64) {
            const int32_t k = CNV_HexStrFromBytes(text.data(), static_cast<int32_t>(2 * n), p, static_cast<int32_t>(n));
            out.put(text.data(), static_cast<std::size_t>(std::max(k, 0)));
            return;
        }
        if (held > 0) {
            while (held < 3 && n > 0) {
                carry[held++] = *p++;
                --n;
            }
            if (held < 3) return;
            char four[5];
            CNV_B64StrFromBytes(four, 4, carry, 3);
            out.put(four, 4);
            held = 0;
        }
        const std::size_t whole = n / 3 * 3;
        if (whole > 0) {
            const int32_t k = CNV_B64StrFromBytes(text.data(), static_cast<int32_t>(whole / 3 * 4), p,
                                                  static_cast<int32_t>(whole));
            out.put(text.data(), static_cast<std::size_t>(std::max(k, 0)));
        }
        for (; whole + held < n; ++held) carry[held] = p[whole + held];
    });
    if (rc != SUCCESS_NO_ERROR) {
        wipe(carry, sizeof carry);
        return fail_input(self, in, rc);
    }
    if (held > 0) {
        char last[5];
        CNV_B64StrFromBytes(last, 4, carry, static_cast<int32_t>(held));
        out.put(last, 4);
    }
    wipe(carry, sizeof carry);
    out.finish();
    return out_finish(self, kExitOk);
}

// What a character of the text is to the decoders (as the C locale's
// isxdigit and isalnum see it).
enum CharKind : unsigned char { kOther, kDigit, kLineEnd, kPadding };

constexpr std::array<unsigned char, 256> make_kinds(bool b64) {
    std::array<unsigned char, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = (b64 || c <= 'F') ? kDigit : kOther;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = (b64 || c <= 'f') ? kDigit : kOther;
    if (b64) {
        t['+'] = t['/'] = kDigit;
        t['\n'] = t['\r'] = kLineEnd;
        t['='] = kPadding;
    }
    return t;
}

constexpr std::array<unsigned char, 256> kHexKinds = make_kinds(false);
constexpr std::array<unsigned char, 256> kB64Kinds = make_kinds(true);

// Whether all sixteen bytes at p are hex digits, or Base64 alphabet
// characters: comparisons with ranges, which the compiler makes vector
// compares of the whole block (a run of text is checked a block at a time,
// then copied at once).
constexpr std::size_t kBlock = 16;

inline bool all_hex_digits16(const unsigned char* p) {
    unsigned other = 0;
    for (std::size_t j = 0; j < kBlock; ++j) {
        const unsigned char c = p[j];
        const bool digit = static_cast<unsigned char>(c - '0') < 10;
        const bool letter = static_cast<unsigned char>((c | 0x20) - 'a') < 6;
        other |= !(digit | letter);
    }
    return other == 0;
}

inline bool all_b64_alphabet16(const unsigned char* p) {
    unsigned other = 0;
    for (std::size_t j = 0; j < kBlock; ++j) {
        const unsigned char c = p[j];
        const bool digit = static_cast<unsigned char>(c - '0') < 10;
        const bool letter = static_cast<unsigned char>((c | 0x20) - 'a') < 26;
        other |= !(digit | letter | (c == '+') | (c == '/'));
    }
    return other == 0;
}

// Hex digits to bytes: every other character is skipped; an odd number of
// digits is an error at the end.
int decode_hex(const Command& self, Input& in) {
    // The digits of a piece, after the one left over from the piece before,
    // and a NUL; their bytes (wiped at the end).
    std::vector<char> digits(kPiece + 2);
    SecretBytes bytes(kPiece / 2 + 1);
    std::size_t held = 0;
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        char* d = digits.data();
        std::size_t k = held;
        std::size_t i = 0;
        while (i < n) {
            if (n - i >= kBlock && all_hex_digits16(p + i)) {
                std::memcpy(d + k, p + i, kBlock);
                k += kBlock;
                i += kBlock;
                continue;
            }
            const std::size_t stop = std::min(n, i + kBlock);
            for (; i < stop; ++i) {
                d[k] = static_cast<char>(p[i]);
                k += kHexKinds[p[i]] == kDigit;
            }
        }
        const std::size_t even = k / 2 * 2;
        const char odd = d[even];
        d[even] = '\0';
        if (even > 0) {
            const int32_t m = CNV_BytesFromHexStr(bytes.v.data(), static_cast<int32_t>(even / 2), d);
            out_write(bytes.data(), static_cast<std::size_t>(std::max(m, 0)));
        }
        held = k - even;
        d[0] = odd;
    });
    if (rc != SUCCESS_NO_ERROR) return fail_input(self, in, rc);
    if (held > 0) return out_finish(self, fail(self, in.shown() + ": an odd number of hex digits"));
    return out_finish(self, kExitOk);
}

// Base64 to bytes, as base64 -d reads it: line ends are skipped, any other
// character outside the alphabet is an error (or skipped with
// --ignore-garbage); padding closes a group, after which another may follow;
// the padding of the last group may be left out.
//
// The alphabet characters gather in `text`: whole groups, then the group being
// read (its "=" counted in `pads`, not stored). Whole groups are decoded once
// a piece leaves 64 KiB of them, at a padded group and at the end; after an
// error nothing more is read into them, and what was not yet decoded is not
// written.
int decode_b64(const Command& self, Input& in, bool ignore_garbage) {
    std::vector<char> text(2 * kPiece + 8);
    SecretBytes bytes(text.size() / 4 * 3 + 3);
    std::size_t t = 0;
    unsigned pads = 0;
    std::uint64_t offset = 0;
    std::string problem;
    // Decodes the first `chars` characters of text: whole groups and a last
    // one of two or three.
    auto flush = [&](std::size_t chars) {
        if (chars == 0) return;
        const char after = text[chars];
        text[chars] = '\0';
        const int32_t k = CNV_BytesFromB64Str(bytes.v.data(), static_cast<int32_t>(bytes.size()), text.data());
        out_write(bytes.data(), static_cast<std::size_t>(std::max(k, 0)));
        text[chars] = after;
    };
    const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
        char* const d = text.data();
        for (std::size_t i = 0; i < n && problem.empty(); ++i) {
            if (pads == 0) {
                for (; n - i >= kBlock && all_b64_alphabet16(p + i); i += kBlock, t += kBlock)
                    std::memcpy(d + t, p + i, kBlock);
                while (i < n && kB64Kinds[p[i]] == kDigit) d[t++] = static_cast<char>(p[i++]);
                if (i == n) break;
            }
            switch (kB64Kinds[p[i]]) {
            case kLineEnd:
                break;
            case kOther:
                if (!ignore_garbage) problem = "a character that is not Base64 at byte " + std::to_string(offset + i);
                break;
            case kPadding:
                // Padding may only end a group of two or three characters,
                // and nothing but padding follows it within the group.
                if (pads == 0 && t % 4 < 2) {
                    problem = "misplaced \"=\" padding at byte " + std::to_string(offset + i);
                } else if (++pads + t % 4 == 4) {
                    flush(t);
                    t = 0;
                    pads = 0;
                }
                break;
            default:  // an alphabet character after padding
                problem = "misplaced \"=\" padding at byte " + std::to_string(offset + i);
                break;
            }
        }
        offset += n;
        const std::size_t whole = t / 4 * 4;
        if (whole >= kPiece) {
            flush(whole);
            std::memmove(text.data(), text.data() + whole, t - whole);
            t -= whole;
        }
    });
    if (rc != SUCCESS_NO_ERROR) return fail_input(self, in, rc);
    if (problem.empty() && t % 4 == 1) problem = "the last group has a single character";
    if (problem.empty()) flush(t);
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
