// hex, unhex, b64, unb64: the text forms of binary data, between a file (or
// standard input) and standard output.
#include "tool.hpp"

#include <algorithm>
#include <cctype>

namespace qvtool {

namespace {

// Work is done in pieces so that inputs of any size stay within one call's
// 32-bit lengths; the pieces are whole groups of each form.
constexpr std::size_t kHexPiece = std::size_t{1} << 20;      // bytes per hex call
constexpr std::size_t kB64Piece = 3 * (std::size_t{1} << 18);  // bytes per Base64 call

const unsigned char kNoBytes[1] = {0};

// Keeps the characters of one class, a piece at a time.
int32_t filter(const unsigned char* text, std::size_t n, bool b64, std::string& kept) {
    kept.clear();
    kept.reserve(n);
    std::vector<char> buf(std::min(n, kHexPiece) + 1);
    for (std::size_t off = 0; off < n; off += kHexPiece) {
        const std::size_t len = std::min(kHexPiece, n - off);
        const char* in = reinterpret_cast<const char*>(text + off);
        const int32_t k = b64 ? CNV_B64Filter(buf.data(), in, static_cast<int32_t>(len))
                              : CNV_HexFilter(buf.data(), in, static_cast<int32_t>(len));
        if (k < 0) {
            wipe(buf.data(), buf.size());
            return -k;
        }
        kept.append(buf.data(), static_cast<std::size_t>(k));
    }
    wipe(buf.data(), buf.size());
    return SUCCESS_NO_ERROR;
}

}  // namespace

int32_t encode_hex(const unsigned char* data, std::size_t n, std::string& out) {
    out.clear();
    out.reserve(2 * n);
    std::vector<char> buf(2 * std::min(n, kHexPiece) + 1);
    for (std::size_t off = 0; off < n; off += kHexPiece) {
        const std::size_t len = std::min(kHexPiece, n - off);
        const int32_t k = CNV_HexStrFromBytes(buf.data(), static_cast<int32_t>(2 * len), data + off,
                                              static_cast<int32_t>(len));
        if (k < 0) return -k;
        out.append(buf.data(), static_cast<std::size_t>(k));
    }
    return SUCCESS_NO_ERROR;
}

int32_t encode_b64(const unsigned char* data, std::size_t n, std::string& out) {
    out.clear();
    out.reserve((n + 2) / 3 * 4);
    std::vector<char> buf((std::min(n, kB64Piece) + 2) / 3 * 4 + 1);
    for (std::size_t off = 0; off < n; off += kB64Piece) {
        const std::size_t len = std::min(kB64Piece, n - off);
        const std::size_t chars = (len + 2) / 3 * 4;
        const int32_t k = CNV_B64StrFromBytes(buf.data(), static_cast<int32_t>(chars), data + off,
                                              static_cast<int32_t>(len));
        if (k < 0) return -k;
        out.append(buf.data(), static_cast<std::size_t>(k));
    }
    return SUCCESS_NO_ERROR;
}

int32_t decode_hex(const unsigned char* text, std::size_t n, std::vector<unsigned char>& out,
                   std::string& why) {
    out.clear();
    std::string digits;
    if (const int32_t rc = filter(text, n, false, digits); rc != SUCCESS_NO_ERROR) return rc;
    if (digits.size() % 2 != 0) {
        wipe(digits);
        why = "odd number of hex digits";
        return BAD_FORMAT_ERROR;
    }
    out.resize(digits.size() / 2);
    int32_t rc = SUCCESS_NO_ERROR;
    for (std::size_t off = 0; off < digits.size() && rc == SUCCESS_NO_ERROR; off += 2 * kHexPiece) {
        std::string piece = digits.substr(off, 2 * kHexPiece);
        const std::size_t want = piece.size() / 2;
        const int32_t k =
            CNV_BytesFromHexStr(out.data() + off / 2, static_cast<int32_t>(want), piece.c_str());
        if (k < 0) rc = -k;
        else if (static_cast<std::size_t>(k) != want) rc = MISC_ERROR;
        wipe(piece);
    }
    wipe(digits);
    return rc;
}

int32_t decode_b64(const unsigned char* text, std::size_t n, std::vector<unsigned char>& out,
                   std::string& why) {
    out.clear();
    std::string chars;
    if (const int32_t rc = filter(text, n, true, chars); rc != SUCCESS_NO_ERROR) return rc;
    // Padding may only close the text, and only as much as the last group lacks.
    const std::size_t data_chars = std::min(chars.find('='), chars.size());
    const std::size_t pad = chars.size() - data_chars;
    const std::size_t tail = data_chars % 4;
    if (chars.find_first_not_of('=', data_chars) != std::string::npos) {
        why = "data after the \"=\" padding";
    } else if (tail == 1) {
        why = "the last group has a single character";
    } else if (pad != 0 && pad != (4 - tail) % 4) {
        why = "wrong amount of \"=\" padding";
    }
    if (!why.empty()) {
        wipe(chars);
        return BAD_FORMAT_ERROR;
    }
    chars.resize(data_chars);
    out.resize(data_chars / 4 * 3 + (tail ? tail - 1 : 0));
    int32_t rc = SUCCESS_NO_ERROR;
    constexpr std::size_t kPieceChars = kB64Piece / 3 * 4;
    for (std::size_t off = 0; off < chars.size() && rc == SUCCESS_NO_ERROR; off += kPieceChars) {
        std::string piece = chars.substr(off, kPieceChars);
        const std::size_t r = piece.size() % 4;
        const std::size_t want = piece.size() / 4 * 3 + (r ? r - 1 : 0);
        const int32_t k = CNV_BytesFromB64Str(out.data() + off / 4 * 3, static_cast<int32_t>(want),
                                              piece.c_str());
        if (k < 0) rc = -k;
        else if (static_cast<std::size_t>(k) != want) rc = MISC_ERROR;
        wipe(piece);
    }
    wipe(chars);
    return rc;
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

bool all_hex_digits(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool decode_exact(std::string& text, std::size_t min, std::size_t max, const char* what, const char* unit,
                  SecretBytes& out, int& status) {
    const bool well_formed = all_hex_digits(text) && text.size() % 2 == 0;
    const std::size_t got = text.size() / 2;
    std::string why;
    if (well_formed && got >= min && got <= max)
        decode_hex(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.v, why);
    wipe(text);
    if (!well_formed) {
        status = report(std::string(what) + " (an even number of hex digits)", BAD_FORMAT_ERROR);
        return false;
    }
    if (got < min || got > max) {
        const std::string bytes = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
        const std::string digits =
            min == max ? std::to_string(2 * min) : std::to_string(2 * min) + " to " + std::to_string(2 * max);
        status = report_message(what, std::string(unit) + " needs " + bytes + " bytes (" + digits +
                                          " hex digits), got " + std::to_string(got));
        return false;
    }
    return true;
}

namespace {

// The one optional operand of the four subcommands: a file, or standard input.
bool input_name(const Command& self, const Args& args, std::string& name, int& status) {
    if (args.operands.size() > 1) {
        status = usage_error(self, "too many operands");
        return false;
    }
    name = args.operands.empty() ? "-" : args.operands[0];
    return true;
}

int encode(const Command& self, const Args& args, bool b64) {
    std::string name;
    int status = kExitOk;
    if (!input_name(self, args, name, status)) return status;
    InputReader in(name);
    if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) return report(name, rc);
    std::string text;
    const int32_t rc = b64 ? encode_b64(in.data(), in.size(), text)
                           : encode_hex(in.data(), in.size(), text);
    if (rc != SUCCESS_NO_ERROR) return report(name, rc);
    text += '\n';
    out_text(text);
    return out_finish(kExitOk);
}

int decode(const Command& self, const Args& args, bool b64) {
    std::string name;
    int status = kExitOk;
    if (!input_name(self, args, name, status)) return status;
    InputReader in(name);
    if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) return report(name, rc);
    SecretBytes bytes;
    std::string why;
    const int32_t rc = b64 ? decode_b64(in.data(), in.size(), bytes.v, why)
                           : decode_hex(in.data(), in.size(), bytes.v, why);
    if (rc != SUCCESS_NO_ERROR) return report(why.empty() ? name : name + ": " + why, rc);
    out_write(bytes.v.empty() ? kNoBytes : bytes.v.data(), bytes.v.size());
    return out_finish(kExitOk);
}

int run_hex(const Command& self, const Args& args) { return encode(self, args, false); }
int run_b64(const Command& self, const Args& args) { return encode(self, args, true); }
int run_unhex(const Command& self, const Args& args) { return decode(self, args, false); }
int run_unb64(const Command& self, const Args& args) { return decode(self, args, true); }

}  // namespace

extern const Command hex_command{
    "hex", "", "[FILE]", "Writes the bytes of FILE (or standard input) as upper-case hex.",
    "The output is one line.\n", run_hex};

extern const Command unhex_command{
    "unhex", "", "[FILE]", "Writes the bytes that the hex text in FILE (or standard input) encodes.",
    "Both cases are read; spaces, line breaks, colons and any other characters\n"
    "that are not hex digits are skipped. An odd number of digits is an error.\n",
    run_unhex};

extern const Command b64_command{
    "b64", "", "[FILE]", "Writes the bytes of FILE (or standard input) as Base64.",
    "The standard alphabet with \"=\" padding, on one line.\n", run_b64};

extern const Command unb64_command{
    "unb64", "", "[FILE]", "Writes the bytes that the Base64 text in FILE (or standard input) encodes.",
    "Line breaks, spaces and other characters outside the alphabet are skipped.\n"
    "Padding is optional, but only padding may follow the first \"=\".\n",
    run_unb64};

}  // namespace qvtool
