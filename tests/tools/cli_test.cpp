// The rules every command of the tool follows: help, exit statuses, messages,
// secrets from files, and the commands about the tool itself.
#include "tools/cli.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace qvcli;

const std::vector<std::string> kCommands = {
    "hash", "hmac", "mac",     "kdf",     "seal",  "open",  "enc",   "dec",   "gcm-enc", "gcm-dec", "wrap",    "unwrap",
    "pc1",  "deskey", "hex",   "unhex",   "b64",   "unb64", "crc",     "deflate", "inflate", "wipe",
    "rand", "key",  "number",  "seed",    "rngtest", "version", "selftest", "error", "eventlog", "demo", "help",
    "completion"};

TEST_F(Cli, HelpListsEveryCommand) {
    const Result help = run({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: quelvor COMMAND", 0), 0u);
    for (const std::string& c : kCommands) EXPECT_NE(help.out.find("\n  " + c + " "), std::string::npos) << c;
    EXPECT_EQ(run({"--help"}).out, help.out);
    EXPECT_EQ(run({"-h"}).out, help.out);
    EXPECT_EQ(run({"/?"}).out, help.out);  // as Windows programs take it
}

// Help fits a terminal of 80 columns.
void expect_narrow_lines(const std::string& help, const std::string& what) {
    for (std::size_t at = 0; at < help.size();) {
        // A last line without a line end makes find return npos, which min turns into the size of
        // the text. For "ab\ncd" the lines measured are 0 to 2 and 3 to 5; then at becomes 6 and
        // the loop ends. The width is counted in bytes, so a character of several bytes counts
        // more than once.
        const std::size_t end = std::min(help.find('\n', at), help.size());
        EXPECT_LE(end - at, 80u) << what << ": " << help.substr(at, end - at);
        at = end + 1;
    }
}

TEST_F(Cli, EveryCommandHasHelp) {
    expect_narrow_lines(run({"help"}).out, "help");
    for (const std::string& c : kCommands) {
        const Result r = run({"help", c});
        EXPECT_EQ(r.status, 0) << c;
        EXPECT_EQ(r.err, "") << c;
        EXPECT_EQ(r.out.rfind("usage: quelvor " + c, 0), 0u) << c << ": " << r.out;
        expect_narrow_lines(r.out, c);
        // The long and short options must give exactly the text of "help COMMAND", so the width
        // check above covers all three forms.
        EXPECT_EQ(run({c, "--help"}).out, r.out) << c;
        EXPECT_EQ(run({c, "-h"}).out, r.out) << c;
        // Help wins over whatever else is on the line, and does no work.
        EXPECT_EQ(run({c, "nonexistent-file", "--help"}).status, 0) << c;
    }
}

// No two options of a command share a letter or a name: the parser would
// give both to the first. Read from each command's help.
TEST_F(Cli, OptionsOfACommandAreDistinct) {
    for (const std::string& c : kCommands) {
        const std::string help = run({"help", c}).out;
        std::vector<std::string> seen;
        for (std::size_t at = 0; at < help.size();) {
            const std::size_t end = std::min(help.find('\n', at), help.size());
            const std::string line = help.substr(at, end - at);
            at = end + 1;
            if (line.rfind("  -", 0) != 0) continue;
            // "  -a, --algorithm ALG  the help": the words before two spaces.
            std::stringstream label(line.substr(2, line.find("  ", 2) - 2));
            for (std::string word; label >> word;) {
                if (word[0] != '-') continue;
                if (word.back() == ',') word.pop_back();
                EXPECT_EQ(std::count(seen.begin(), seen.end(), word), 0) << c << ": " << word << " twice";
                seen.push_back(word);
            }
        }
    }
}

TEST_F(Cli, CommandLineErrorsExitWithTwo) {
    // The first case has no arguments at all: the usage text then goes to standard error with
    // status 2, while "help" prints it to standard output with status 0. Messages are matched as
    // substrings, so most cases pin only the first line; the "-x" case also pins the hint that
    // follows it.
    expect_refusals({
        {{}, 2, "usage: quelvor COMMAND"},
        {{"frobnicate"}, 2, "quelvor: unknown command 'frobnicate'"},
        {{"help", "frobnicate"}, 2, "quelvor help: unknown command 'frobnicate'"},
        {{"hash", "-x"}, 2, "quelvor hash: unknown option -x\nTry 'quelvor help hash' for more information.\n"},
        {{"hash", "--frobnicate"}, 2, "quelvor hash: unknown option --frobnicate"},
        {{"hash", "-a"}, 2, "quelvor hash: option -a needs a value"},
        {{"hash", "--algorithm"}, 2, "quelvor hash: option --algorithm needs a value"},
        {{"hash", "--tag=yes"}, 2, "quelvor hash: option --tag takes no value"},
        {{"hex", "a", "b"}, 2, "quelvor hex: too many operands"},
        {{"version", "extra"}, 2, "quelvor version: no operands expected"},
        {{"wipe"}, 2, "quelvor wipe: no file given"},
        {{"hash", "--quiet"}, 2, "quelvor hash: --quiet goes with --check"},
    });
}

// A wrong value on the command line is a usage error, and the message names
// the option and what is wrong with its value.
TEST_F(Cli, WrongValuesExitWithTwoAndNameTheOption) {
    // The input file exists, so an enc case can fail only for its wrong option and not for a
    // missing IN.
    write("in", "data");
    // Each string is 32 hex digits, that is 16 bytes: the right size for an aes128 key and its IV,
    // and half of what aes256 needs.
    const std::string k16(32, '0'), iv(32, '1');
    // Each row has one wrong value among otherwise usable ones, so the message can only be about
    // that value. The count 99999999999999999999 does not fit even in 64 bits and must be reported
    // as too large, not wrapped to some small number. In "rand -n -1" the "-1" is taken as the
    // value of -n, not as another option.
    expect_refusals({
        {{"hmac", "-k", "zz"}, 2, "quelvor hmac: -k: not hex digits"},
        {{"hmac", "-k", "4a6"}, 2, "quelvor hmac: -k: an odd number of hex digits (3)"},
        {{"hmac", "-a", "md2", "-k", "00"}, 2, "quelvor hmac: -a: unknown algorithm 'md2'"},
        {{"kdf", "-p", "pw", "-s", "salt", "-c", "1", "-n", "16"}, 2, "quelvor kdf: -s: not hex digits"},
        {{"kdf", "-p", "pw", "-s", "001", "-c", "1", "-n", "16"}, 2, "quelvor kdf: -s: an odd number of hex digits"},
        {{"kdf", "-p", "pw", "-s", "00", "-c", "0", "-n", "16"}, 2, "quelvor kdf: -c: must be at least 1"},
        {{"kdf", "-p", "pw", "-s", "00", "-c", "1", "-n", "0"}, 2, "quelvor kdf: -n: must be at least 1"},
        {{"kdf", "-p", "pw", "-s", "00", "-c", "many", "-n", "16"}, 2, "quelvor kdf: -c: not a number: 'many'"},
        {{"kdf", "-p", "pw", "-s", "00", "-c", "99999999999999999999", "-n", "16"}, 2,
         "quelvor kdf: -c: too large (at most 2147483647)"},
        {{"kdf", "-p", "pw", "-s", "00", "-c", "1", "-n", "2000000"}, 2, "quelvor kdf: -n: too large (at most 1048576)"},
        {{"enc", "-a", "aes256", "-m", "ecb", "-k", k16, "in", "out"}, 2,
         "quelvor enc: -k: the aes256 key needs 32 bytes (64 hex digits), got 16"},
        {{"enc", "-a", "aes128", "-m", "ctr", "-k", k16, "-i", "0011", "in", "out"}, 2,
         "quelvor enc: -i: the ctr IV of aes128 needs 16 bytes (32 hex digits), got 2"},
        {{"enc", "-a", "rc2", "-m", "cbc", "-k", k16, "-i", iv, "in", "out"}, 2, "quelvor enc: -a: unknown cipher 'rc2'"},
        {{"enc", "-a", "aes128", "-m", "xts", "-k", k16, "in", "out"}, 2, "quelvor enc: -m: unknown mode 'xts'"},
        {{"b64", "-w", "wide"}, 2, "quelvor b64: -w: not a number: 'wide'"},
        {{"rand", "-n", "-1"}, 2, "quelvor rand: -n: not a number: '-1'"},
        {{"number", "1", "x"}, 2, "quelvor number: HIGH: not a 32-bit number: 'x'"},
    });
    // Several cases above name "out" as their output, so this shows that the options are checked
    // before the output file is created.
    EXPECT_FALSE(exists("out"));
}

// File errors give the system's reason beside the library's code, and every
// message starts with the command's name.
TEST_F(Cli, FileErrorsGiveTheSystemsReason) {
    std::filesystem::create_directory(dir.file("folder"));
    write("in", "data");
    const std::string k16(32, '0');
    // args is the command up to its operands. name is the output operand, or null for a command
    // that only reads; the loops below add the input and then the output, in that order.
    const struct {
        std::vector<std::string> args;
        const char* name;
    } kCases[] = {
        {{"hash"}, nullptr},
        {{"hmac", "-k", "00"}, nullptr},
        {{"mac", "-a", "cmac-aes128", "-k", k16}, nullptr},
        {{"crc"}, nullptr},
        {{"hex"}, nullptr},
        {{"unb64"}, nullptr},
        {{"enc", "-a", "aes128", "-m", "ecb", "-k", k16}, "out"},
        {{"gcm-enc", "-k", k16, "-i", "00"}, "out"},
        {{"pc1", "-k", "01"}, "out"},
        {{"deflate"}, "out"},
    };
    for (const auto& c : kCases) {
        // On Linux a directory can be opened for reading and only the read fails, yet both inputs
        // must be reported as OPEN_ERROR. Spelling out std::pair turns the literals into const
        // char*, which gives both elements the one type that the braced list needs.
        for (const auto& [input, reason] : {std::pair{"missing", "No such file or directory"},
                                            std::pair{"folder", "Is a directory"}}) {
            std::vector<std::string> args = c.args;
            args.push_back(input);
            if (c.name) args.push_back(c.name);
            const Result r = run(args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << input;
            // The whole of standard error is compared, so a second message or a missing line end
            // fails too. For hash and "missing" it is "quelvor hash: missing: No such file or
            // directory (OPEN_ERROR)".
            EXPECT_EQ(r.err, "quelvor " + args[0] + ": " + input + ": " + reason + " (OPEN_ERROR)\n");
        }
    }
    // An input that cannot be opened must not leave an empty output behind, for either input and
    // any command with an OUT.
    EXPECT_FALSE(exists("out"));
    // An output that is a directory.
    for (const auto& c : kCases) {
        if (!c.name) continue;
        std::vector<std::string> args = c.args;
        // "in" is readable here, so the failure can come only from the output, and the code
        // changes from OPEN_ERROR to CREATE_ERROR.
        args.insert(args.end(), {"in", "folder"});
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": folder: Is a directory (CREATE_ERROR)\n");
    }
    // A key file too.
    const Result r = run({"hmac", "-K", "missing"}, "data");
    // The status is 1, as for a data file, and not the 2 of a wrong command line: the option
    // itself was well formed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor hmac: missing: No such file or directory (OPEN_ERROR)\n");
}

TEST_F(Cli, FullOutputIsAWriteError) {
    const std::string full = qvtest::full_device();
    if (full.empty()) GTEST_SKIP() << "no full device here";
    // Text written through the buffered standard output, and a stream written
    // straight to it: both give the system's reason.
    write("in", "abc");
    const std::string k16(32, '0');
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"hex"}, {"hash"}, {"enc", "-a", "aes128", "-m", "ctr", "-k", k16, "-i", k16, "in", "-"}}) {
        const Result r = run(args, "abc", full.c_str());
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": standard output: No space left on device (WRITE_ERROR)\n");
    }
    // pc1 has the library write a named output itself; the reason is still the system's.
    for (const std::string& input : {std::string("abc"), noise(100000, 9)}) {
        write("in", input);
        const Result r = run({"pc1", "-k", "01", "in", full});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quelvor pc1: " + full + ": No space left on device (WRITE_ERROR)\n");
    }
}

// An input whose reads fail gives the system's reason, whether the tool reads
// it or has the library read it (pc1 on two files), and leaves no output.
TEST_F(Cli, UnreadableInputIsAReadError) {
    const std::string bad = qvtest::unreadable_file();
    if (bad.empty()) GTEST_SKIP() << "no unreadable file here";
    const std::string k16(32, '0');
    const std::vector<std::string> kCommands[] = {
        {"hash", bad},
        {"enc", "-a", "aes128", "-m", "ecb", "-k", k16, bad, "out"},
        {"pc1", "-k", "01", bad, "out"},
        {"pc1", "-k", "01", bad, "-"},
        {"deflate", bad, "out"},
    };
    for (const auto& args : kCommands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": " + bad + ": Input/output error (READ_ERROR)\n");
        EXPECT_FALSE(exists("out")) << args[0];
    }
}

// Keys come from the command line, a file or standard input, or as text;
// all three give the same key, and a key is never echoed.
TEST_F(Cli, KeysFromTheCommandLineAFileOrStandardInput) {
    // RFC 4231, test case 2: the key "Jefe" (4a656665).
    const std::string msg = "what do ya want for nothing?";
    const std::string want = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843  msg\n";
    write("msg", msg);
    write("key.hex", "  4a656665\r\n");
    EXPECT_EQ(run({"hmac", "-k", "4A656665", "msg"}).out, want);
    EXPECT_EQ(run({"hmac", "-K", "key.hex", "msg"}).out, want);
    EXPECT_EQ(run({"hmac", "--key-file", "-", "msg"}, "4a656665\n").out, want);
    EXPECT_EQ(run({"hmac", "--key-text", "Jefe", "msg"}).out, want);
    EXPECT_EQ(run({"hmac", "--key=4a656665", "msg"}).out, want);
    // A raw key file, as rand writes one, is the whole file, bytes as they are.
    write("key.bin", "Jefe");
    EXPECT_EQ(run({"hmac", "--key-file-raw", "key.bin", "msg"}).out, want);
    EXPECT_EQ(run({"hmac", "--key-file-raw", "-", "msg"}, "Jefe").out, want);
    write("key.bin", "Jefe\n");
    EXPECT_NE(run({"hmac", "--key-file-raw", "key.bin", "msg"}).out, want) << "a line end is part of a raw key";

    write("bad.hex", "4a65666z\n");
    write("odd.hex", "4a6566656\n");
    expect_refusals({
        {{"hmac", "msg"}, 2,
         "quelvor hmac: the key is missing (-K FILE, --key-file-raw FILE, -k HEXKEY or --key-text TEXT)"},
        {{"hmac", "-k", "00", "-K", "key.hex", "msg"}, 2, "quelvor hmac: give the key once"},
        {{"hmac", "-K", "bad.hex", "msg"}, 2, "quelvor hmac: bad.hex: not hex digits"},
        {{"hmac", "-K", "odd.hex", "msg"}, 2, "quelvor hmac: odd.hex: an odd number of hex digits (9)"},
        {{"enc", "-a", "aes128", "-m", "ecb", "--key-text", "short", "msg", "out"}, 2,
         "quelvor enc: --key-text: the aes128 key needs 16 bytes (32 hex digits), got 5"},
    });
    // The key's digits appear in no message.
    const Result r = run({"enc", "-a", "aes256", "-m", "ecb", "-k", "0123456789abcdef", "msg", "out"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("0123456789abcdef"), std::string::npos) << r.err;
}

// A key of the wrong length or form is a usage error whichever way it came:
// on the command line, in a hex or a raw file, or on standard input; only a
// key file that cannot be read is a failure. Nothing is written either way.
TEST_F(Cli, WrongKeysAreUsageErrorsFromEverySource) {
    write("in", "data");
    write("short.hex", "00112233\n");
    write("short.bin", std::string(4, '\x01'));
    write("long.hex", std::string(40, 'a'));
    const std::string raw = noise(16, 5);
    write("raw.bin", raw);
    const std::vector<std::string> enc = {"enc", "-a", "aes128", "-m", "ecb"};
    auto with = [&](std::vector<std::string> key, std::vector<std::string> tail = {"in", "out"}) {
        std::vector<std::string> args = key[0] == "gcm-enc" ? std::vector<std::string>{} : enc;
        args.insert(args.end(), key.begin(), key.end());
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    const std::string needs = "the aes128 key needs 16 bytes (32 hex digits), got 4";
    expect_refusals({
        {with({"-k", "00112233"}), 2, "quelvor enc: -k: " + needs},
        {with({"-K", "short.hex"}), 2, "quelvor enc: short.hex: " + needs},
        {with({"--key-file", "short.hex"}), 2, "quelvor enc: short.hex: " + needs},
        {with({"--key-file-raw", "short.bin"}), 2, "quelvor enc: short.bin: " + needs},
        {with({"--key-text", "abcd"}), 2, "quelvor enc: --key-text: " + needs},
        {with({"-K", "raw.bin"}), 2,
         "quelvor enc: raw.bin: not hex digits (only 0-9, a-f and A-F); -K reads the key in hex (--key-file-raw FILE "
         "reads raw bytes)"},
        {with({"gcm-enc", "-K", "long.hex", "-i", "00"}), 2,
         "quelvor gcm-enc: long.hex: the AES-GCM key needs 16, 24 or 32 bytes, got 20"},
        {with({"-K", "missing"}), 1, "quelvor enc: missing: No such file or directory (OPEN_ERROR)"},
        {with({"--key-file-raw", "missing"}), 1, "quelvor enc: missing: No such file or directory (OPEN_ERROR)"},
        {with({"--key-file-raw", "raw.bin", "-k", hex(raw)}), 2, "quelvor enc: give the key once"},
        {with({"--key-file-raw", "-"}, {"-", "out"}), 2, "quelvor enc: standard input cannot give both the key"},
    });
    expect_refusals({{with({"-K", "-"}), 2, "quelvor enc: standard input: " + needs}}, "00112233");
    EXPECT_FALSE(exists("out"));
    // The raw key is the key its hex gives.
    ASSERT_EQ(run(with({"--key-file-raw", "raw.bin"}, {"in", "by-file"})).status, 0);
    ASSERT_EQ(run(with({"-k", hex(raw)}, {"in", "by-hex"})).status, 0);
    EXPECT_EQ(read("by-file"), read("by-hex"));
}

// Standard input is read once: a key (or password) from it and data from it
// on one command line is refused, where reading both would take the key from
// all of it and find no data, or split it anyhow.
TEST_F(Cli, StandardInputGivesOneThingOnly) {
    write("msg", "data");
    // key_line is a valid aes128 key, so a command that did read standard input as its key would
    // find a good one. The refusal must then come from the double use and not from a bad key.
    const std::string k16(32, '0'), iv(32, '1'), key_line = k16 + "\n";
    // Naming no file counts as standard input ("hmac -K -"), and so does "-" among several
    // operands ("mac ... msg -"). The check covers additional data and salts as well as keys. All
    // are usage errors, so the status is 2.
    expect_refusals(
        {
            {{"enc", "-a", "aes128", "-m", "cbc", "-K", "-", "-i", iv, "-", "out"}, 2,
             "quelvor enc: standard input cannot give both the key (-K -) and IN"},
            {{"dec", "-a", "aes128", "-m", "ctr", "-K", "-", "-i", iv, "-", "-"}, 2,
             "quelvor dec: standard input cannot give both the key (-K -) and IN"},
            {{"pc1", "-K", "-", "-", "out"}, 2, "quelvor pc1: standard input cannot give both the key (-K -) and IN"},
            {{"gcm-enc", "-K", "-", "-i", iv, "-", "out"}, 2,
             "quelvor gcm-enc: standard input cannot give both the key (-K -) and IN"},
            {{"gcm-dec", "-k", k16, "-i", iv, "-A", "-", "-", "out"}, 2,
             "quelvor gcm-dec: standard input cannot give both the additional data (-A -) and IN"},
            {{"hmac", "-K", "-"}, 2, "quelvor hmac: standard input cannot give both the key (-K -) and the data"},
            {{"mac", "-a", "cmac-aes128", "-K", "-", "msg", "-"}, 2,
             "quelvor mac: standard input cannot give both the key (-K -) and the data"},
            {{"kdf", "-P", "-", "-S", "-", "-c", "1", "-n", "16"}, 2,
             "quelvor kdf: standard input cannot give both the password (-P -) and the salt (-S -)"},
        },
        key_line);
    EXPECT_FALSE(exists("out"));
    // Either one alone is fine.
    const Result r = run({"enc", "-a", "aes128", "-m", "ctr", "-K", "-", "-i", iv, "msg", "-"}, key_line);
    EXPECT_EQ(r.status, 0) << r.err;
    // CTR adds no padding, so the 4 bytes of "data" give 4 bytes, here on standard output because
    // OUT is "-".
    EXPECT_EQ(r.out.size(), 4u);
}

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    // A line end at the very end adds no empty entry, but an empty line in the middle does:
    // "a\n\nb\n" gives "a", "" and "b". A last line without a line end is kept, so the counts
    // checked below do not depend on it.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(Cli, VersionAndSelftest) {
    const Result r = run({"version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The tool, then the library it loaded: version, build time, file, platform.
    const std::vector<std::string> lines = split_lines(r.out);
    // This must be an ASSERT: with fewer lines the indexing below would run past the end of the
    // vector.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    // Both version numbers are written out, so a new version of the tool or of the library needs a
    // change here.
    EXPECT_EQ(lines[0], "quelvor 4.4.0");
    EXPECT_EQ(lines[1], "library 4.4.0");
    // The build time differs from build to build, so only its length, 26 characters, and its first
    // word are checked. The text given is just a sample of the format.
    EXPECT_EQ(lines[2].size(), std::string("built Dec 23 2026 18:00:12").size()) << lines[2];
    EXPECT_EQ(lines[2].rfind("built ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("module ", 0), 0u) << lines[3];
    EXPECT_TRUE(lines[3].find("libquelvor.so") != std::string::npos ||
                lines[3].find("quelvorlib.dll") != std::string::npos)
        << lines[3];
    EXPECT_EQ(lines[4], "platform X64");
    EXPECT_EQ(run({"--version"}).out, r.out);

    const Result s = run({"selftest"});
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    const std::vector<std::string> tests = split_lines(s.out);
    // One integrity check, 17 known-answer tests and one health check make 19. The lines at 2 to
    // 16 are only counted, so after adding a test both the count and the last two indexes have to
    // move.
    ASSERT_EQ(tests.size(), 19u) << s.out;
    EXPECT_EQ(tests[0].rfind("passed  software integrity (reference ", 0), 0u) << tests[0];
    EXPECT_EQ(tests[1], "passed  known-answer test SHA-1");
    EXPECT_EQ(tests[17], "passed  known-answer test CMAC-TDEA");
    EXPECT_EQ(tests[18], "passed  random generator health check");
}

TEST_F(Cli, ErrorTexts) {
    // The sign of a code is ignored and hexadecimal is accepted: 33, -33 and 0x21 (2 * 16 + 1) all
    // give the same text.
    const struct {
        const char* code;
        const char* text;
    } kTexts[] = {
        {"33", "Invalid key length (BAD_KEY_LEN_ERROR)\n"},
        {"-33", "Invalid key length (BAD_KEY_LEN_ERROR)\n"},
        {"0x21", "Invalid key length (BAD_KEY_LEN_ERROR)\n"},
        {"0", "OK, success, no error (SUCCESS_NO_ERROR)\n"},
        {"299", "PRNG: Catastrophic failure (PRNG_ERR_CATASTROPHIC)\n"},
    };
    for (const auto& c : kTexts) {
        const Result r = run({"error", c.code});
        EXPECT_EQ(r.status, 0) << c.code;
        EXPECT_EQ(r.out, c.text) << c.code;
    }
    // A well-formed number without a text is status 1, not a usage error, and the message repeats
    // the code as typed, sign included.
    for (const char* code : {"84", "5", "-94"}) {
        const Result r = run({"error", code});
        EXPECT_EQ(r.status, 1) << code;
        EXPECT_EQ(r.err, std::string("quelvor error: ") + code + ": the library has no text for this code\n");
    }
    // A number too big for a code is "not a number" here, whereas "kdf -c" calls such a value too
    // large.
    expect_refusals({{{"error", "abc"}, 2, "quelvor error: CODE: not a number: 'abc'"},
                     {{"error", "99999999999"}, 2, "not a number"},
                     {{"error"}, 2, "expected one error code"}});
}

// The demo shows each step on a line and checks it.
TEST_F(Cli, DemoShowsEveryStepPassing) {
    // The demo runs in the fixture's empty directory. run() removes its own three files before it
    // returns, so whatever the last check finds there was left by the demo.
    const Result r = run({"demo"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    for (const char* step :
         {"self-tests", "SHA-256", "AES-256-CBC file", "AES-256-GCM file", "key wrap", "PBKDF2", "random numbers"})
        EXPECT_NE(r.out.find("  ok   " + std::string(step)), std::string::npos) << step << " in:\n" << r.out;
    // The 7 goes with the list of steps above; a step added to the demo changes both.
    EXPECT_NE(r.out.find("\nAll 7 steps passed.\n"), std::string::npos) << r.out;
    // It cleans up after itself: nothing is left in the working directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 0);
}

// The manual describes every command.
TEST(CliManual, ManPageNamesEveryCommand) {
    std::ifstream f(QUELVOR_MAN_PAGE);
    // Without the file every name below would fail on its own, so the test stops here and prints
    // the path it tried.
    ASSERT_TRUE(f) << QUELVOR_MAN_PAGE;
    std::stringstream s;
    s << f.rdbuf();
    for (std::string c : kCommands) {
        // A man page writes a hyphen as "\-", so "gcm-enc" is looked for as "gcm\-enc". Only the
        // first hyphen is replaced, which is enough while no name has two. The loop takes c by
        // value because it is changed here.
        if (c.find('-') != std::string::npos) c.replace(c.find('-'), 1, "\\-");
        // The name must stand alone on a bold line, so a mention in running text does not count.
        EXPECT_NE(s.str().find("\n.B " + c + "\n"), std::string::npos) << c;
    }
}

}  // namespace
