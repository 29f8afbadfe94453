// rand, key, number, seed and rngtest: the random generator from the command line.
#include "tool.hpp"

#include <cstdio>
#include <string>

namespace qvtool {

namespace {

// Puts the library's random generator on the command line: bytes, DES and Triple DES keys, a
// number in a range, seed files and a statistical test. The commands check their operands before
// they call the library, and results for standard output end with out_finish. Where rand and seed
// prompt for typing, they clear the flags of standard input before the prompt and look at them
// after it, so that an input that ended early is refused before anything is written or renamed.
constexpr int32_t kMaxRequest = 65536;  // bytes the library gives per call

const Opt kHexOpt{'x', "hex", nullptr, "print upper-case hex and a line end instead of raw bytes"};
const Opt kConsoleOpt{0, "console", nullptr, "with the prompt: read the keys from standard input"};
const Opt kEofOpt{0, "eof-ok", nullptr,
                  "with the prompt: let the end of standard input end it short\nof full strength (else a failure that writes nothing)"};

// An option with 0 for its letter is looked up by its long name, as in has("prompt").
const Opt kRandOpts[] = {
    {'n', "bytes", "BYTES", "how many bytes (any number; the library gives 65536 a call)"},
    kHexOpt,
    {0, "prompt", nullptr, "first ask you to type at random, and mix the timing in"},
    kConsoleOpt,
    kEofOpt,
};
const Opt kKeyOpts[] = {kHexOpt};
const Opt kSeedOpts[] = {kConsoleOpt, kEofOpt};

// The prompt reads standard input (with --console, or where there is no
// terminal) until the typing reaches full strength; the end of the input ends
// it sooner, with less. True when that happened to the prompt just run (the
// flags of standard input cleared before it).
bool prompt_cut_short(const Args& args) { return !args.has("eof-ok") && (std::feof(stdin) || std::ferror(stdin)); }

const char kCutShort[] = "the prompt ended with standard input, short of full strength";

// Writes the bytes in pieces of at most kMaxRequest: -n 100000 takes one call for 65536 bytes and
// one for 34464. An error in a later piece comes after earlier ones have gone to the output, so a
// failed run may have written part of the bytes.
int run_rand(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    if (!args.has('n')) return usage_error(self, "the number of bytes (-n BYTES) is missing");
    int64_t n = 0;
    // Zero is accepted: with --prompt it still runs the prompt. The upper limit, 2^40, needs the
    // 64-bit counters below.
    if (!count_option(self, "-n", args.value('n'), 0, int64_t{1} << 40, n)) return kExitUsage;
    const bool prompt = args.has("prompt");
    if (!prompt && args.has("console")) return usage_error(self, "--console goes with --prompt");
    if (!prompt && args.has("eof-ok")) return usage_error(self, "--eof-ok goes with --prompt");
    // An end-of-file flag left from earlier would make prompt_cut_short refuse a prompt that
    // reached full strength.
    std::clearerr(stdin);
    const int32_t options = args.has("console") ? RNG_OPT_CONSOLE_PROMPT : 0;
    SecretBytes piece(kMaxRequest);
    const bool hex = args.has('x');
    // The second condition lets -n 0 --prompt through once. Then k is 0 and done stays 0, so only
    // the break at the end of the body stops the loop.
    for (int64_t done = 0; done < n || (done == 0 && prompt);) {
        // The smaller value is picked in 64 bits and is at most 65536, so the cast loses nothing.
        const int32_t k = static_cast<int32_t>(n - done < kMaxRequest ? n - done : kMaxRequest);
        // One prompt, for the first part; the rest comes from the generator it seeded.
        const int32_t rc = prompt && done == 0 ? RNG_BytesWithPrompt(piece.v.data(), k, nullptr, options)
                                               : RNG_KeyBytes(piece.v.data(), k, nullptr, 0);
        if (rc != SUCCESS_NO_ERROR) return fail_code(self, "random bytes", rc);
        // This has to come before the output below: the message says that nothing was written.
        if (prompt && done == 0 && prompt_cut_short(args))
            return fail(self, std::string(kCutShort) + "; nothing written (--eof-ok takes it)");
        if (hex) {
            // The hex text gives away the same bytes as piece, and a std::string does not clear
            // its memory, hence the wipe after printing.
            std::string text = hex_of(piece.data(), static_cast<std::size_t>(k));
            out_text(text);
            wipe(text);
        } else {
            out_write(piece.data(), static_cast<std::size_t>(k));
        }
        done += k;
        if (k == 0) break;
    }
    // One line end after the last piece keeps the hex of all pieces on a single line; -n 0 --hex
    // prints an empty line.
    if (hex) out_text("\n");
    return out_finish(self, kExitOk);
}

// The kind chooses both the buffer size and the generator call. The two must agree, because the
// call gets a bare pointer and no length: 8 bytes for des, 24 for tdea.
int run_key(const Command& self, const Args& args) {
    if (args.operands.size() != 1) return usage_error(self, "give the kind of key: des or tdea");
    const std::string& kind = args.operands[0];
    if (kind != "des" && kind != "tdea") return usage_error(self, "unknown kind of key '" + kind + "' (des, tdea)");
    SecretBytes key(kind == "des" ? 8 : 24);
    const int32_t rc = kind == "des" ? RAN_DESKeyGenerate(key.v.data(), 0) : RAN_TDEAKeyGenerate(key.v.data(), 0);
    if (rc != SUCCESS_NO_ERROR) return fail_code(self, "key", rc);
    if (args.has('x')) {
        std::string text = hex_of(key.data(), key.size());
        out_text(text + "\n");
        wipe(text);
    } else {
        out_write(key.data(), key.size());
    }
    return out_finish(self, kExitOk);
}

int run_number(const Command& self, const Args& args) {
    if (args.operands.size() != 2) return usage_error(self, "give LOW and HIGH");
    int32_t low = 0, high = 0;
    if (!parse_int32(args.operands[0], low)) return usage_error(self, "LOW: not a 32-bit number: '" + args.operands[0] + "'");
    if (!parse_int32(args.operands[1], high)) return usage_error(self, "HIGH: not a 32-bit number: '" + args.operands[1] + "'");
    // Equal bounds pass and leave one possible result. The order is checked here because the
    // result of RNG_Number is printed as it comes, with no error code to test.
    if (high < low) return usage_error(self, "HIGH is below LOW");
    out_text(std::to_string(RNG_Number(low, high)) + "\n");
    return out_finish(self, kExitOk);
}

// The two actions treat FILE differently: update hands its name straight to the library, while
// make has the library write to another name and moves the result into place at the end.
int run_seed(const Command& self, const Args& args) {
    if (args.operands.size() != 2) return usage_error(self, "give make or update and the FILE");
    const std::string& what = args.operands[0];
    const std::string& file = args.operands[1];
    if (what == "update") {
        const int32_t rc = RNG_UpdateSeedFile(file.c_str(), 0);
        return rc != 0 ? fail_code(self, file, rc) : kExitOk;
    }
    if (what != "make") return usage_error(self, "unknown action '" + what + "' (make or update)");
    // Made under a name of its own and renamed only when the prompt reached
    // full strength: a short one leaves an existing seed file as it was.
    Output out(file);
    // The owner alone may read the file, since its content later seeds the generator.
    out.set_mode(0600, true);
    if (!out.open()) return fail_output(self, out, PRNG_ERR_FILE_CREATE);
    std::clearerr(stdin);
    // The library writes to out.target(), not to FILE, so out must be open by now, and the error
    // returns before commit() leave an existing FILE alone.
    const int32_t rc = RNG_MakeSeedFile(out.target().c_str(), nullptr, args.has("console") ? RNG_OPT_CONSOLE_PROMPT : 0);
    if (rc != 0) return fail_code(self, file, rc);
    if (prompt_cut_short(args)) return fail(self, std::string(kCutShort) + "; " + file + " not written (--eof-ok takes it)");
    if (!out.commit()) return fail_output(self, out, PRNG_ERR_FILE_WRITE);
    return kExitOk;
}

// RNG_Test has three outcomes: below 0 is an error such as a report that cannot be written, 0 is a
// pass, and above 0 is a completed test that the generator failed. The last still prints its
// verdict on standard output, but exits with kExitFail.
int run_rngtest(const Command& self, const Args& args) {
    if (args.operands.size() > 1) return usage_error(self, "too many operands");
    const int32_t rc = RNG_Test(args.operands.empty() ? nullptr : args.operands[0].c_str());
    if (rc < 0) return fail_code(self, args.operands.empty() ? "the test" : args.operands[0], rc);
    out_text(rc == 0 ? "FIPS140-2 test passed\n" : "FIPS140-2 test FAILED\n");
    return out_finish(self, rc == 0 ? kExitOk : kExitFail);
}

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern, so
// without the word no other file could link to these commands.
extern const Command rand_command{
    "rand", "-n BYTES [--hex] [--prompt [--console] [--eof-ok]]", "Writes random bytes from the library's generator.", "",
    run_rand, kRandOpts};

extern const Command key_command{
    "key", "des|tdea [--hex]", "Writes a random DES (8 bytes) or Triple DES (24 bytes) key.",
    "The key has odd parity and none of its 8-byte parts is a weak or semi-weak key.\n", run_key, kKeyOpts};

extern const Command number_command{
    "number", "LOW HIGH", "Prints a random number from LOW to HIGH, both included.", "", run_number};

extern const Command seed_command{
    "seed", "make|update FILE [--console] [--eof-ok]",
    "Makes a seed file, or reseeds the generator from one and rewrites it.",
    "A seed file holds 64 bytes of generator output and is readable by its owner\n"
    "only. 'make' asks you to type at random first (on the terminal, or with\n"
    "--console from standard input) until it reaches 100%; a prompt that standard\n"
    "input ends sooner is a failure that leaves FILE as it was, unless --eof-ok.\n",
    run_seed, kSeedOpts};

extern const Command rngtest_command{
    "rngtest", "[REPORT]",
    "Tests the generator with the FIPS 140-2 statistical tests (exit status 1 when it fails).",
    "With REPORT, writes the results and the 20000-bit sample to that file.\n", run_rngtest};

}  // namespace qvtool
