// wrap and unwrap: key wrap with AES (RFC 3394) or Triple DES (RFC 3217) under
// a key-encryption key; the key data and the result in hex.
#include "tool.hpp"

namespace qvtool {

namespace {

// One row for each name that -a accepts; kek is the exact key length, neither a minimum nor a
// maximum.
struct WrapAlg {
    const char* name;
    uint32_t option;
    std::size_t kek;  // bytes
};

// aes192 and tdea both take 24 bytes, so the algorithm cannot be told from the key length and -a
// has no default. A new row also needs its name in the option help and in the two messages of
// run_wrap_unwrap.
const WrapAlg kAlgs[] = {
    {"aes128", CIPHER_OPT_AES128, 16},
    {"aes192", CIPHER_OPT_AES192, 24},
    {"aes256", CIPHER_OPT_AES256, 32},
    {"tdea", CIPHER_OPT_TDEA, 24},
};

const Opt kOpts[] = {
    {'a', "algorithm", "ALG",
     "aes128, aes192 or aes256 (RFC 3394 with a 16-, 24- or 32-byte\nKEK; key data of 16 bytes or more, a multiple of "
     "8, wraps to\n8 bytes more), or tdea (RFC 3217 with a 24-byte Triple DES\nKEK; 24 bytes of key data wrap to 40, "
     "with a fresh random IV\neach time)",
     "aes128 aes192 aes256 tdea"},
    kKeyHexOpt, kKeyFileOpt, kKeyRawOpt, kKeyTextOpt,
};

// Both commands run through here; wrap selects the library function and the wording. The KEK is
// read first, then the data from the operand or standard input, and the result is printed only
// after the library call has succeeded.
int run_wrap_unwrap(const Command& self, const Args& args, bool wrap) {
    if (!args.has('a')) return usage_error(self, "the algorithm (-a aes128|aes192|aes256|tdea) is missing");
    // Lower-cased first, so "AES128" matches the table as well.
    const std::string name = lower(args.value('a'));
    const WrapAlg* alg = nullptr;
    for (const WrapAlg& a : kAlgs)
        if (name == a.name) alg = &a;
    if (alg == nullptr) return usage_error(self, "-a: unknown algorithm '" + name + "' (aes128, aes192, aes256, tdea)");
    if (args.operands.size() > 1) return usage_error(self, "expected at most one HEXDATA");
    const char* what = wrap ? "the key data" : "the wrapped key";

    // No operand and "-" mean the same: the data comes from standard input.
    const bool data_on_line = !args.operands.empty() && args.operands[0] != "-";
    // The KEK would use up standard input before the data is read, so this combination is refused
    // before anything is consumed.
    if (!data_on_line && key_from_stdin(args))
        return usage_error(self, "standard input cannot give both the KEK (-K -) and the key data");

    int status = kExitOk;
    SecretBytes kek, data;
    // Equal lower and upper bounds demand the exact length, for example 32 bytes for aes256. On
    // failure get_key leaves the exit status in status.
    if (!get_key(self, args, {alg->kek, alg->kek, std::string("the ") + alg->name + " KEK"}, kek, status)) return status;
    if (data_on_line) {
        if (!hex_option(self, "HEXDATA", args.operands[0], 0, kMaxCall / 4, what, data)) return kExitUsage;
    } else {
        // Hex digits on standard input, with white space around them.
        SecretBytes raw;
        if (!read_secret_file(self, "-", 64 * 1024, raw)) return kExitFail;
        std::string text(raw.v.begin(), raw.v.end());
        const std::size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
        // Only the ends are trimmed; white space between digits remains and makes the hex test
        // below fail.
        std::string digits = b == std::string::npos ? "" : text.substr(b, e - b + 1);
        // Secret text is wiped as soon as digits holds what is needed of it.
        wipe(text);
        // The verdict is kept in ok so that digits can be wiped on one path, before the error
        // return as well as after decoding.
        const bool ok = all_hex_digits(digits) && digits.size() % 2 == 0;
        if (ok) {
            data.v.assign(digits.size() / 2, 0);
            CNV_BytesFromHexStr(data.v.data(), static_cast<int32_t>(data.size()), digits.c_str());
        }
        wipe(digits);
        if (!ok) return fail(self, std::string("standard input: ") + what + " is not an even number of hex digits");
    }

    // The two functions share one signature, so the calls below serve both directions.
    const auto fn = wrap ? CIPHER_KeyWrap : CIPHER_KeyUnwrap;
    const auto n = static_cast<int32_t>(data.size());
    const auto k = static_cast<int32_t>(kek.size());
    // The first call has no output buffer and asks for the size needed; the second does the work.
    // Errors come back as negated codes. Wrapping 16 bytes with AES gives 24, and 24 bytes with
    // tdea gives 40.
    int32_t size = fn(nullptr, 0, data.data(), n, kek.data(), k, alg->option);
    SecretBytes out(size > 0 ? static_cast<std::size_t>(size) : 0);
    // Skipped when the first call failed, which keeps its error code in size for the tests below.
    if (size > 0) size = fn(out.v.data(), size, data.data(), n, kek.data(), k, alg->option);
    // Handled apart from other errors to name the length that is required. Wrapped AES data is 8
    // bytes longer than the key data, so the minimum of 16 for wrap becomes 24 for unwrap.
    if (size == -BAD_LENGTH_ERROR) {
        const std::string rule = alg->option == CIPHER_OPT_TDEA
                                     ? (wrap ? "24 bytes" : "40 bytes")
                                     : (wrap ? "16 bytes or more, a multiple of 8" : "24 bytes or more, a multiple of 8");
        const std::string problem = std::string(what) + ": " + alg->name + " needs " + rule + ", got " +
                                    std::to_string(n) + " (" + error_name(BAD_LENGTH_ERROR) + ")";
        // The same mistake is a wrong command line when the data was typed there, but a failed run
        // when it came from standard input.
        return data_on_line ? usage_error(self, "HEXDATA: " + problem) : fail(self, problem);
    }
    // A wrong KEK and altered data cannot be told apart by the check, so the message names both.
    if (size == -DECRYPT_ERROR)
        return fail(self, "the integrity check failed: another KEK, or the wrapped key was changed (" +
                              error_name(DECRYPT_ERROR) + ")");
    if (size < 0) return fail_code(self, wrap ? "wrap" : "unwrap", size);
    std::string hex = hex_of(out.data(), out.size());
    // Reached only when size is not negative, so a failed unwrap puts nothing on standard output.
    out_text(hex + "\n");
    wipe(hex);
    return out_finish(self, kExitOk);
}

// These two give the shared function the signature that a Command's run entry has.
int run_wrap(const Command& self, const Args& args) { return run_wrap_unwrap(self, args, true); }
int run_unwrap(const Command& self, const Args& args) { return run_wrap_unwrap(self, args, false); }

const char kDetails[] =
    "HEXDATA in hex; without it (or as \"-\") it is read from standard input, which\n"
    "keeps a key off the command line. The result is printed as one line of\n"
    "upper-case hex. unwrap fails, and prints nothing, when the integrity check\n"
    "fails.\n";

}  // namespace

// wrap and unwrap share kOpts and kDetails, so a change to either shows in the help of both.
extern const Command wrap_command{"wrap", "-a ALG KEY-OPTION [HEXDATA]",
                                  "Wraps the key HEXDATA under the key-encryption key.", kDetails, run_wrap, kOpts};

extern const Command unwrap_command{"unwrap", "-a ALG KEY-OPTION [HEXDATA]",
                                    "Unwraps the wrapped key HEXDATA and checks its integrity.", kDetails, run_unwrap,
                                    kOpts};

}  // namespace qvtool
