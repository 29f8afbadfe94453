// The quelvor command-line tool as a user runs it: each subcommand in a fresh
// directory, with its standard input, output, error and exit status checked.
#include <gtest/gtest.h>

#include "support/os.hpp"
#include "support/vec_file.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

using qvtest::path_exists;
bool exists(const std::string& path) { return path_exists(path); }

// Deterministic bytes of every value, for binary round trips.
std::string noise(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string le64(std::uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// A command line that must fail: its exit status and a piece of standard error.
struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    qvtest::TempDir dir;

    // Runs the tool in the temporary directory. Standard input is `input`, or
    // empty; standard output goes to a file, or to `stdout_path` when given.
    Result run(const std::vector<std::string>& args, const std::string& input = "",
               const char* stdout_path = nullptr) {
        const std::string in = dir.write(".stdin", input);
        const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
        Result r;
        r.status = qvtest::run_program(QUELVOR_TOOL_PATH, args, dir.path(), in, stdout_path ? stdout_path : out, err);
        if (r.status < 0) {
            ADD_FAILURE() << "cannot start " << QUELVOR_TOOL_PATH;
            return r;
        }
        if (!stdout_path) r.out = qvtest::read_file(out);
        r.err = qvtest::read_file(err);
        for (const std::string& f : {in, out, err}) std::remove(f.c_str());
        return r;
    }

    std::string write(const std::string& name, const std::string& content) {
        return dir.write(name, content);
    }
    std::string read(const std::string& name) { return qvtest::read_file(dir.file(name)); }

    // Each case fails as it says and writes nothing to standard output.
    void expect_refusals(const std::vector<Refusal>& cases, const std::string& input = "") {
        for (const Refusal& c : cases) {
            const Result r = run(c.args, input);
            EXPECT_EQ(r.status, c.status) << c.err;
            EXPECT_EQ(r.out, "") << c.err;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
};

const std::vector<std::string> kCommands = {"version", "selftest", "error",   "hex",     "unhex",  "b64",    "unb64",
                                            "crc",     "deflate", "inflate", "wipe",   "hash",   "hmac",
                                            "mac",     "kdf",     "enc",     "dec",    "deskey", "pc1",
                                            "gcm-enc", "gcm-dec", "wrap",    "unwrap", "rand",   "key",
                                            "number",  "seed",    "rngtest", "demo"};

// ---- help and the command line ------------------------------------------

TEST_F(Cli, ToolHelpListsEveryCommand) {
    for (const char* flag : {"--help", "-h", "help"}) {
        const Result r = run({flag});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.err, "") << flag;
        EXPECT_EQ(r.out.rfind("usage: quelvor COMMAND", 0), 0u) << flag;
        for (const std::string& c : kCommands)
            EXPECT_NE(r.out.find("\n  " + c), std::string::npos) << c << " missing from " << flag;
    }
}

TEST_F(Cli, EveryCommandHasHelp) {
    for (const std::string& c : kCommands) {
        for (const char* flag : {"--help", "-h"}) {
            const Result r = run({c, flag});
            EXPECT_EQ(r.status, 0) << c << " " << flag;
            EXPECT_EQ(r.err, "") << c << " " << flag;
            EXPECT_EQ(r.out.rfind("usage: quelvor " + c, 0), 0u) << c << " " << flag << ": " << r.out;
        }
        // Help wins over whatever else is on the line, and does no work.
        EXPECT_EQ(run({c, "nonexistent-file", "--help"}).status, 0) << c;
    }
    EXPECT_EQ(run({"help", "hash"}).out, run({"hash", "--help"}).out);
}

TEST_F(Cli, CommandLineErrorsExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* message;  // part of standard error
    } kCases[] = {
        {{}, "usage: quelvor COMMAND"},
        {{"frobnicate"}, "quelvor: unknown command 'frobnicate'"},
        {{"hash", "-x"}, "quelvor hash: unknown option -x"},
        {{"hash", "--algorithm=sha1"}, "quelvor hash: unknown option --algorithm=sha1"},
        {{"hash", "-a"}, "quelvor hash: option -a needs a value"},
        {{"hex", "a", "b"}, "quelvor hex: too many operands"},
        {{"version", "extra"}, "quelvor version: no operands expected"},
        {{"wipe"}, "quelvor wipe: no file given"},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// ---- version and error --------------------------------------------------

TEST_F(Cli, Version) {
    const Result r = run({"version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The tool, then the library it loaded: version, build time, file, platform.
    const std::vector<std::string> lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0], "quelvor 4.4.0");
    EXPECT_EQ(lines[1], "library 4.4.0");
    EXPECT_EQ(lines[2].size(), std::string("built Dec 23 2026 18:00:12").size()) << lines[2];
    EXPECT_EQ(lines[2].rfind("built ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("module ", 0), 0u) << lines[3];
    EXPECT_TRUE(lines[3].find("libquelvor.so") != std::string::npos ||
                lines[3].find("quelvorlib.dll") != std::string::npos)
        << lines[3];
    EXPECT_EQ(lines[4], "platform X64");
    EXPECT_EQ(run({"--version"}).out, r.out);
}

TEST_F(Cli, SelftestPassesEveryTest) {
    const Result r = run({"selftest"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 19u) << r.out;
    EXPECT_EQ(lines[0].rfind("passed  software integrity (reference ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "passed  known-answer test SHA-1");
    EXPECT_EQ(lines[17], "passed  known-answer test CMAC-TDEA");
    EXPECT_EQ(lines[18], "passed  random generator health check");
}

TEST_F(Cli, ErrorPrintsTheLibraryText) {
    const struct {
        const char* code;
        const char* text;
    } kCases[] = {
        {"33", "Invalid key length (BAD_KEY_LEN_ERROR)\n"},
        {"-33", "Invalid key length (BAD_KEY_LEN_ERROR)\n"},
        {"0x21", "Invalid key length (BAD_KEY_LEN_ERROR)\n"},
        {"0", "OK, success, no error (SUCCESS_NO_ERROR)\n"},
        {"299", "PRNG: Catastrophic failure (PRNG_ERR_CATASTROPHIC)\n"},
    };
    for (const auto& c : kCases) {
        const Result r = run({"error", c.code});
        EXPECT_EQ(r.status, 0) << c.code;
        EXPECT_EQ(r.out, c.text) << c.code;
    }
}

TEST_F(Cli, ErrorCodeWithoutText) {
    for (const char* code : {"84", "5", "-94"}) {
        const Result r = run({"error", code});
        EXPECT_EQ(r.status, 1) << code;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("quelvor: ") + code + ": the library has no text for this code\n");
    }
    EXPECT_EQ(run({"error", "abc"}).status, 2);
    EXPECT_EQ(run({"error", "99999999999"}).status, 2);
    EXPECT_EQ(run({"error"}).status, 2);
}

// ---- hex and Base64 -----------------------------------------------------

TEST_F(Cli, TextFormsFromStdinAndFile) {
    const struct {
        const char* cmd;
        std::string in;
        std::string out;
    } kCases[] = {
        {"hex", "abc", "616263\n"},
        {"hex", "", "\n"},
        {"hex", std::string("\x00\x7f\x80\xff", 4), "007F80FF\n"},
        {"b64", "abc", "YWJj\n"},
        {"b64", "ab", "YWI=\n"},
        {"b64", "a", "YQ==\n"},
        {"b64", "", "\n"},
        {"unhex", "61 62:63\n", "abc"},
        {"unhex", "6a6B", "jk"},
        {"unhex", "", ""},
        {"unb64", "YW\r\nJj\n", "abc"},
        {"unb64", "YQ==", "a"},
        {"unb64", "YQ", "a"},
        {"unb64", "YWI=", "ab"},
    };
    for (const auto& c : kCases) {
        const Result piped = run({c.cmd}, c.in);
        EXPECT_EQ(piped.status, 0) << c.cmd << " " << c.in << ": " << piped.err;
        EXPECT_EQ(piped.out, c.out) << c.cmd << " " << c.in;
        const Result dashed = run({c.cmd, "-"}, c.in);
        EXPECT_EQ(dashed.out, c.out) << c.cmd << " - " << c.in;
        write("input", c.in);
        const Result named = run({c.cmd, "input"});
        EXPECT_EQ(named.status, 0) << c.cmd << " input";
        EXPECT_EQ(named.out, c.out) << c.cmd << " input: " << c.in;
    }
}

TEST_F(Cli, MalformedTextIsRefused) {
    const struct {
        const char* cmd;
        const char* in;
        const char* err;
    } kCases[] = {
        {"unhex", "ABC", "quelvor: -: odd number of hex digits: Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {"unb64", "Y", "quelvor: -: the last group has a single character: Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {"unb64", "YQ==YQ==", "quelvor: -: data after the \"=\" padding: Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {"unb64", "YWJj=", "quelvor: -: wrong amount of \"=\" padding: Data is in wrong format (BAD_FORMAT_ERROR)\n"},
    };
    for (const auto& c : kCases) {
        const Result r = run({c.cmd}, c.in);
        EXPECT_EQ(r.status, 1) << c.cmd << " " << c.in;
        EXPECT_EQ(r.out, "") << c.cmd << " " << c.in;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Cli, LargeBinaryRoundTrips) {
    // Over 3 MiB, so that every stage works in several pieces and the last is short.
    const std::string data = noise(3 * 1024 * 1024 + 7, 0x12345678u);
    const Result hex = run({"hex"}, data);
    ASSERT_EQ(hex.status, 0);
    EXPECT_EQ(hex.out.size(), 2 * data.size() + 1);
    EXPECT_EQ(run({"unhex"}, hex.out).out, data);
    const Result b64 = run({"b64"}, data);
    ASSERT_EQ(b64.status, 0);
    EXPECT_EQ(b64.out.size(), (data.size() + 2) / 3 * 4 + 1);
    EXPECT_EQ(run({"unb64"}, b64.out).out, data);
}

TEST_F(Cli, InputAndOutputFailures) {
    Result r = run({"hex", "missing.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quelvor: missing.bin: Cannot open input file (OPEN_ERROR)\n");

    // A directory is no input file.
    std::filesystem::create_directory(dir.file("folder"));
    r = run({"b64", "folder"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor: folder: Cannot open input file (OPEN_ERROR)\n");

    const std::string full = qvtest::full_device();
    if (!full.empty()) {
        r = run({"hex"}, "abc", full.c_str());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quelvor: standard output: File write error (WRITE_ERROR)\n");
    }
}

// ---- CRC ----------------------------------------------------------------

TEST_F(Cli, CrcLines) {
    write("nine.txt", "123456789");
    write("empty", "");
    Result r = run({"crc", "nine.txt", "empty"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "cbf43926  nine.txt\n00000000  empty\n");
    r = run({"crc"}, "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(r.out, "414fa339  -\n");

    // A missing file is reported and the others are still listed.
    r = run({"crc", "nine.txt", "missing", "empty"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cbf43926  nine.txt\n00000000  empty\n");
    EXPECT_EQ(r.err, "quelvor: missing: Cannot open input file (OPEN_ERROR)\n");
}

// ---- deflate and inflate ------------------------------------------------

TEST_F(Cli, DeflateInflateRoundTrip) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i % 37) + " of a repetitive text\n";
    const std::string kContents[] = {"", "abc", text, noise(65536 + 3, 99u)};
    for (const std::string& content : kContents) {
        write("in.bin", content);
        Result r = run({"deflate", "in.bin", "in.qvz"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string packed = read("in.qvz");
        ASSERT_GE(packed.size(), 12u);
        EXPECT_EQ(packed.substr(0, 4), "QVZ1");
        EXPECT_EQ(packed.substr(4, 8), le64(content.size()));
        r = run({"inflate", "in.qvz", "back.bin"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read("back.bin"), content) << content.size() << " bytes";
    }
    write("in.bin", text);
    run({"deflate", "in.bin", "in.qvz"});
    EXPECT_LT(read("in.qvz").size(), text.size() / 10);
}

TEST_F(Cli, DeflateInflateThroughPipes) {
    const std::string data = noise(10000, 7u) + std::string(10000, 'x');
    const Result packed = run({"deflate", "-", "-"}, data);
    ASSERT_EQ(packed.status, 0);
    EXPECT_EQ(packed.out.substr(0, 4), "QVZ1");
    const Result back = run({"inflate", "-", "-"}, packed.out);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, data);
}

TEST_F(Cli, InflateRefusesBadFiles) {
    const std::string original = std::string(3000, 'q') + "tail";
    write("good.bin", original);
    ASSERT_EQ(run({"deflate", "good.bin", "good.qvz"}).status, 0);
    const std::string good = read("good.qvz");
    std::string flipped = good;
    flipped[good.size() / 2 + 6] ^= 0x20;
    const std::string zlib = good.substr(12);

    const struct {
        const char* name;
        std::string content;
        const char* reason;  // part of standard error
    } kCases[] = {
        {"plain.txt", "just some text, never compressed", "no QVZ1 header"},
        {"short.qvz", "QVZ1", "no QVZ1 header"},
        {"flipped.qvz", flipped, "quelvor: flipped.qvz: "},
        {"truncated.qvz", good.substr(0, good.size() - 5), "quelvor: truncated.qvz: "},
        {"longer.qvz", "QVZ1" + le64(original.size() + 1) + zlib, "does not inflate to the stored length"},
        {"shorter.qvz", "QVZ1" + le64(original.size() - 1) + zlib, "does not inflate to the stored length"},
        {"huge.qvz", "QVZ1" + le64(uint64_t{1} << 40) + zlib, "does not fit the data"},
    };
    for (const auto& c : kCases) {
        write(c.name, c.content);
        const Result r = run({"inflate", c.name, "out.bin"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(exists(dir.file("out.bin"))) << c.name << " left an output file";
    }
}

TEST_F(Cli, DeflateArguments) {
    write("a.bin", "abc");
    EXPECT_EQ(run({"deflate", "a.bin"}).status, 2);
    EXPECT_EQ(run({"inflate", "a", "b", "c"}).status, 2);
    const Result same = run({"deflate", "a.bin", "./a.bin"});
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("same file"), std::string::npos);
    EXPECT_EQ(read("a.bin"), "abc");
    const Result missing = run({"deflate", "nope.bin", "out.qvz"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quelvor: nope.bin: Cannot open input file (OPEN_ERROR)\n");
    EXPECT_FALSE(exists(dir.file("out.qvz")));
}

// ---- wipe ---------------------------------------------------------------

TEST_F(Cli, WipeDeletesFiles) {
    write("secret1", noise(10000, 5u));
    write("secret2", "");
    Result r = run({"wipe", "secret1", "secret2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(exists(dir.file("secret1")));
    EXPECT_FALSE(exists(dir.file("secret2")));

    write("secret3", "x");
    r = run({"wipe", "nothere", "secret3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor: nothere: Cannot open input file (OPEN_ERROR)\n");
    EXPECT_FALSE(exists(dir.file("secret3")));
    EXPECT_FALSE(exists(dir.file("nothere")));
}

// ---- hash, hmac, kdf ----------------------------------------------------

std::vector<qvtest::VecRecord> section(const std::string& name) {
    std::vector<qvtest::VecRecord> out;
    for (const auto& r : qvtest::load_vec("tools/cli.vec"))
        if (r.section == name) out.push_back(r);
    return out;
}

TEST_F(Cli, HashKnownAnswers) {
    const auto vectors = section("hash");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const std::vector<std::uint8_t> in = v.bytes("In");
        write("msg", std::string(in.begin(), in.end()));
        const Result r = run({"hash", "-a", v.text("Alg"), "msg"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(r.out, v.text("Out") + "  msg\n") << v.where();
    }
}

TEST_F(Cli, HashStdinDefaultsAndNames) {
    const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    Result r = run({"hash"}, "abc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, abc256 + "  -\n");
    EXPECT_EQ(run({"hash", "-a", "SHA-256", "-"}, "abc").out, abc256 + "  -\n");
    EXPECT_EQ(run({"hash", "-asha1"}, "abc").out, "a9993e364706816aba3e25717850c26c9cd0d89d  -\n");

    write("one", "abc");
    write("two", "");
    r = run({"hash", "one", "missing", "two"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, abc256 + "  one\n"
                     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  two\n");
    EXPECT_EQ(r.err, "quelvor: missing: Cannot open input file (OPEN_ERROR)\n");

    r = run({"hash", "-a", "sha3", "one"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown algorithm 'sha3'"), std::string::npos);
}

TEST_F(Cli, HashTextMode) {
    const std::string lf = "line one\nline two\n";
    const std::string crlf = "line one\r\nline two\r\n";
    write("lf.txt", lf);
    write("crlf.txt", crlf);
    const std::string want = run({"hash", "lf.txt"}).out.substr(0, 64);
    ASSERT_EQ(want.size(), 64u);
    EXPECT_EQ(run({"hash", "-t", "crlf.txt"}).out, want + "  crlf.txt\n");
    EXPECT_EQ(run({"hash", "-t"}, crlf).out, want + "  -\n");
    EXPECT_EQ(run({"hash", "-t", "lf.txt"}).out, want + "  lf.txt\n");
    // Without -t the carriage returns count.
    EXPECT_NE(run({"hash", "crlf.txt"}).out.substr(0, 64), want);
}

TEST_F(Cli, HmacKnownAnswers) {
    const auto vectors = section("hmac");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const std::vector<std::uint8_t> in = v.bytes("In");
        write("msg", std::string(in.begin(), in.end()));
        const Result r = run({"hmac", "-a", v.text("Alg"), "-k", v.text("Key"), "msg"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(r.out, v.text("Out") + "  msg\n") << v.where();
        EXPECT_EQ(run({"hmac", "-a", v.text("Alg"), "-k", v.text("Key")}, std::string(in.begin(), in.end())).out,
                  v.text("Out") + "  -\n")
            << v.where();
    }
    // The empty key is a key; HMAC-SHA-256 of nothing under it:
    EXPECT_EQ(run({"hmac", "-k", ""}).out,
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad  -\n");
}

TEST_F(Cli, HmacArguments) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } kCases[] = {
        {{"hmac"}, 2, "the key (-k HEXKEY) is missing"},
        {{"hmac", "-a", "md2", "-k", "00"}, 2, "algorithm 'md2' cannot be used"},
        {{"hmac", "-k", "4a6"}, 1, "quelvor: key (an even number of hex digits): Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {{"hmac", "-k", "4a:65"}, 1, "quelvor: key (an even number of hex digits): Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {{"hmac", "-k", "00", "missing"}, 1, "quelvor: missing: Cannot open input file (OPEN_ERROR)\n"},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args, "data");
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST_F(Cli, KdfKnownAnswers) {
    const auto vectors = section("kdf");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const Result r = run({"kdf", "-a", v.text("Alg"), "-p", v.text("Password"), "-s", v.text("Salt"),
                              "-c", v.text("Count"), "-n", v.text("Bytes")});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(r.out, v.text("Out") + "\n") << v.where();
    }
    // The password from a file (its line end is not part of it) or from standard input.
    const std::string want = "0C60C80F961F0E71F3A9B524AF6012062FE037A6\n";
    write("pw.txt", "password\r\n");
    EXPECT_EQ(run({"kdf", "-a", "sha1", "-P", "pw.txt", "-s", "73616c74", "-c", "1", "-n", "20"}).out, want);
    EXPECT_EQ(run({"kdf", "-a", "sha1", "-P", "-", "-s", "73616c74", "-c", "1", "-n", "20"}, "password\n").out,
              want);
}

TEST_F(Cli, KdfArguments) {
    const std::vector<std::string> base = {"kdf", "-p", "pw", "-s", "0011", "-c", "1", "-n", "16"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } kCases[] = {
        {with({"-s", "001"}), 1, "quelvor: salt (an even number of hex digits): Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {with({"-s", "00 11"}), 1, "quelvor: salt (an even number of hex digits): Data is in wrong format (BAD_FORMAT_ERROR)\n"},
        {with({"-c", "0"}), 1, "quelvor: kdf: Parameter is wrong or missing (BAD_PARAM_ERROR)\n"},
        {with({"-n", "0"}), 1, "quelvor: kdf: Parameter is wrong or missing (BAD_PARAM_ERROR)\n"},
        {with({"-c", "many"}), 2, "-c: not a number"},
        {with({"-a", "md5"}), 2, "algorithm 'md5' cannot be used"},
        {with({"-P", "pw.txt"}), 2, "exactly one of -p and -P"},
        {with({"extra"}), 2, "no operands expected"},
        {{"kdf", "-p", "pw", "-c", "1", "-n", "16"}, 2, "the salt (-s HEXSALT) is missing"},
        {{"kdf", "-p", "pw", "-s", "", "-n", "16"}, 2, "the iteration count (-c COUNT) is missing"},
        {{"kdf", "-p", "pw", "-s", "", "-c", "1"}, 2, "the key length (-n BYTES) is missing"},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // An empty salt is a salt.
    const Result r = run({"kdf", "-p", "pw", "-s", "", "-c", "1", "-n", "16"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 33u);
}

// ---- demo ---------------------------------------------------------------

TEST_F(Cli, DemoPassesEveryCheck) {
    const Result r = run({"demo"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" checks passed."), std::string::npos) << r.out;
    // It shows its work: a few of the answers it checked.
    for (const char* answer : {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                               "cbf43926", "0C60C80F961F0E71F3A9B524AF6012062FE037A6", "YWJj"})
        EXPECT_NE(r.out.find(answer), std::string::npos) << answer;
}

// ---- ciphers ------------------------------------------------------------

TEST_F(Cli, DeskeyCheck) {
    const struct {
        std::vector<std::string> keys;
        int status;
        const char* out;
        const char* err;
    } kCases[] = {
        {{"0123456789ABCDEF"}, 0, "key: ok\n", ""},
        {{"0123456789abcdef23456789abcdef01456789abcdef0123"}, 0, "key: ok\n", ""},
        {{"0101010101010101"}, 1, "", "quelvor: key: Weak key (WEAK_KEY_ERROR): a weak or semi-weak DES key\n"},
        {{"0000000000000000"}, 1, "", "(WEAK_KEY_ERROR)"},  // parity is ignored
        {{"0123456789ABCDEFFEFEFEFEFEFEFEFE"}, 1, "", "(WEAK_KEY_ERROR)"},
        {{"0123456789ABCD"}, 1, "", "(BAD_KEY_LEN_ERROR): 16, 32 or 48 hex digits expected\n"},
        {{"0123456789ABCDEG"}, 1, "", "(BAD_FORMAT_ERROR): hex digits only\n"},
        {{"0123456789ABCDEF", "E0E0E0E0F1F1F1F1"}, 1, "key 1: ok\n", "quelvor: key 2: Weak key"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args = {"deskey", "check"};
        args.insert(args.end(), c.keys.begin(), c.keys.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << c.keys[0];
        EXPECT_EQ(r.out, c.out) << c.keys[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.keys.back()), std::string::npos) << "a key is never echoed: " << r.err;
    }
    EXPECT_EQ(run({"deskey"}).status, 2);
    EXPECT_EQ(run({"deskey", "check"}).status, 2);
    EXPECT_EQ(run({"deskey", "fix", "0123456789ABCDEF"}).status, 2);
}

TEST_F(Cli, Pc1RoundTripsAndMatchesTheKeystream) {
    // RFC 6229: the first keystream bytes of the 40-bit key 0102030405.
    write("zero", std::string(16, '\0'));
    Result r = run({"pc1", "-k", "0102030405", "zero", "ks"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const std::string ks = read("ks");
    EXPECT_EQ(qvtest::to_hex(reinterpret_cast<const std::uint8_t*>(ks.data()), ks.size()),
              "b2396305f03dc027ccc3524a0a1118a8");

    const std::string plain = noise(10000, 7);
    write("plain", plain);
    EXPECT_EQ(run({"pc1", "-k", "00112233445566778899AABBCCDDEEFF", "plain", "c"}).status, 0);
    EXPECT_NE(read("c"), plain);
    EXPECT_EQ(run({"pc1", "-k", "00112233445566778899aabbccddeeff", "c", "back"}).status, 0);
    EXPECT_EQ(read("back"), plain);
    // Through standard input and output as well.
    r = run({"pc1", "-k", "00112233445566778899AABBCCDDEEFF", "-", "-"}, read("c"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain);
}

TEST_F(Cli, Pc1Arguments) {
    write("in", "some data");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } kCases[] = {
        {{"pc1", "in", "out"}, 2, "the key (-k HEXKEY) is missing"},
        {{"pc1", "-k", "01", "in"}, 2, "expected IN and OUT"},
        {{"pc1", "-k", "012", "in", "out"}, 1, "(BAD_FORMAT_ERROR)"},
        {{"pc1", "-k", "01 02", "in", "out"}, 1, "(BAD_FORMAT_ERROR)"},
        {{"pc1", "-k", "", "in", "out"}, 1, "at least one byte"},
        {{"pc1", "-k", "01", "missing", "out"}, 1, "quelvor: missing: Cannot open input file (OPEN_ERROR)\n"},
        {{"pc1", "-k", "01", "in", "in"}, 1, "quelvor: in: is the input file"},
        {{"pc1", "-k", "01", "in", "no/dir/out"}, 1, "(CREATE_ERROR)"},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(read("in"), "some data");
    EXPECT_FALSE(exists(dir.file("out")));
}

// ---- random generation ----------------------------------------------------

bool all_hex(const std::string& s) { return s.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

TEST_F(Cli, RandKeyAndNumber) {
    Result r = run({"rand", "-n", "16", "--hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 33u) << r.out;
    EXPECT_TRUE(all_hex(r.out.substr(0, 32)));
    // More than one library call's worth, raw.
    r = run({"rand", "-n", "70000"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), 70000u);
    // The typed input of a console prompt: 150 changes of character.
    std::string typing;
    for (int i = 0; i < 160; ++i) typing += i % 2 ? 'k' : 'j';
    r = run({"rand", "-n", "8", "-x", "--prompt", "--console"}, typing);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Please hit random keys then Enter until you reach 100%:\n", 0), 0u) << r.out;
    EXPECT_TRUE(all_hex(r.out.substr(r.out.size() - 17, 16))) << r.out;

    for (auto [kind, digits] : {std::pair{"des", 16u}, std::pair{"tdea", 48u}}) {
        r = run({"key", kind, "--hex"});
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.out.size(), digits + 1) << r.out;
        EXPECT_TRUE(all_hex(r.out.substr(0, digits)));
    }
    EXPECT_EQ(run({"key", "des"}).out.size(), 8u);

    for (int i = 0; i < 20; ++i) {
        r = run({"number", "-3", "3"});
        ASSERT_EQ(r.status, 0);
        const int v = std::stoi(r.out);
        EXPECT_TRUE(v >= -3 && v <= 3) << v;
    }
    EXPECT_EQ(run({"number", "7", "7"}).out, "7\n");
}

TEST_F(Cli, SeedAndRngtest) {
    std::string typing;
    for (int i = 0; i < 160; ++i) typing += i % 2 ? 'k' : 'j';
    Result r = run({"seed", "make", "seed.bin", "--console"}, typing);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string made = read("seed.bin");
    ASSERT_EQ(made.size(), 64u);
    r = run({"seed", "update", "seed.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read("seed.bin"), made);
    write("short.bin", "abc");
    r = run({"seed", "update", "short.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quelvor: short.bin: PRNG: File read error"), std::string::npos) << r.err;

    // A sample fails by chance about once in ten thousand; allow a retry.
    r = run({"rngtest", "report.txt"});
    if (r.status != 0) r = run({"rngtest", "report.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "FIPS140-2 test passed\n");
    EXPECT_EQ(read("report.txt").rfind("FIPS140-2 test for 20000 bits (2500 bytes) at ", 0), 0u);

    const struct {
        std::vector<std::string> args;
        const char* err;
    } kUsage[] = {
        {{"rand"}, "the number of bytes (-n BYTES) is missing"},
        {{"rand", "-n", "x"}, "-n: not a number of bytes"},
        {{"rand", "-n", "4", "--console"}, "--console goes with --prompt"},
        {{"rand", "-n", "4", "--frob"}, "unknown option --frob"},
        {{"key", "aes"}, "unknown kind of key 'aes'"},
        {{"number", "5", "1"}, "HIGH is below LOW"},
        {{"seed", "grow", "f"}, "unknown action 'grow'"},
    };
    for (const auto& c : kUsage) {
        r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// enc and dec on the published CBC example (its padding block follows the
// four blocks), and round trips in every mode and key length.
TEST_F(Cli, EncDecMatchTheLibraryAndRoundTrip) {
    const auto plain = qvtest::from_hex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    write("p", std::string(plain.begin(), plain.end()));
    Result r = run({"enc", "-c", "aes128", "-m", "cbc", "-k", "2b7e151628aed2a6abf7158809cf4f3c", "-i",
                    "000102030405060708090A0B0C0D0E0F", "p", "c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const std::string c = read("c");
    ASSERT_EQ(c.size(), 80u);
    EXPECT_EQ(qvtest::to_hex(reinterpret_cast<const std::uint8_t*>(c.data()), 64),
              "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
              "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    const std::string data = noise(5000, 3);
    write("data", data);
    for (const char* cipher : {"aes128", "AES192", "aes256"}) {
        const std::string key(std::string(cipher) == "aes128" ? 32 : std::string(cipher) == "AES192" ? 48 : 64, 'a');
        for (const char* mode : {"ecb", "cbc", "CFB", "ofb", "ctr"}) {
            std::vector<std::string> common = {"-c", cipher, "-m", mode, "-k", key};
            if (std::string(mode) != "ecb") common.insert(common.end(), {"-i", std::string(32, '7')});
            std::vector<std::string> e = {"enc"}, d = {"dec"};
            e.insert(e.end(), common.begin(), common.end());
            d.insert(d.end(), common.begin(), common.end());
            e.insert(e.end(), {"data", "enc"});
            d.insert(d.end(), {"enc", "back"});
            ASSERT_EQ(run(e).status, 0) << cipher << " " << mode;
            EXPECT_NE(read("enc"), data);
            ASSERT_EQ(run(d).status, 0) << cipher << " " << mode;
            EXPECT_EQ(read("back"), data) << cipher << " " << mode;
        }
    }
}

// The 8-byte-block ciphers on published answers: the file functions pad, so
// a message that needs no padding gets one more block after the vector's.
TEST_F(Cli, EncDecDesTdeaBlowfish) {
    const struct {
        const char* cipher;
        const char* mode;
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher_prefix;
    } kCases[] = {
        // NIST SP 800-20, the first variable-plaintext entry.
        {"des", "ecb", "0101010101010101", nullptr, "8000000000000000", "95f8a5e5dd31d900"},
        // Three keys in CBC; the 24-byte text gets one padding block (openssl des-ede3-cbc).
        {"tdea", "cbc", "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", "1234567890ABCDEF",
         "5468697320736f6d652073616d706520636f6e74656e742e",
         "5f1f1adc60d55420d5319f497fa21b3c2dc4e84d5b2f84f8a1c8e94315e5a88a"},
        // The CBC vector published with Blowfish.
        {"blowfish", "cbc", "0123456789ABCDEFF0E1D2C3B4A59687", "FEDCBA9876543210",
         "37363534333231204e6f77206973207468652074696d6520666f722000000000",
         "6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc"},
    };
    for (const auto& c : kCases) {
        const auto plain = qvtest::from_hex(c.plain);
        write("p", std::string(plain.begin(), plain.end()));
        std::vector<std::string> args = {"-c", c.cipher, "-m", c.mode, "-k", c.key};
        if (c.iv) args.insert(args.end(), {"-i", c.iv});
        std::vector<std::string> e = {"enc"}, d = {"dec"};
        e.insert(e.end(), args.begin(), args.end());
        d.insert(d.end(), args.begin(), args.end());
        e.insert(e.end(), {"p", "c"});
        d.insert(d.end(), {"c", "back"});
        Result r = run(e);
        ASSERT_EQ(r.status, 0) << c.cipher << ": " << r.err;
        const std::string out = read("c");
        const std::size_t want = std::string(c.cipher_prefix).size() / 2;
        ASSERT_EQ(out.size(), plain.size() / 8 * 8 + 8) << c.cipher;
        EXPECT_EQ(qvtest::to_hex(reinterpret_cast<const std::uint8_t*>(out.data()), want), c.cipher_prefix)
            << c.cipher;
        r = run(d);
        ASSERT_EQ(r.status, 0) << c.cipher << ": " << r.err;
        EXPECT_EQ(read("back"), std::string(plain.begin(), plain.end())) << c.cipher;
    }
    // Every mode round trips, Blowfish with its shortest and longest keys.
    const std::string data = noise(3000, 11);
    write("data", data);
    for (const auto& [cipher, key] : std::vector<std::pair<std::string, std::string>>{
             {"des", std::string(16, 'c')}, {"TDEA", std::string(48, 'd')},
             {"blowfish", "5a"}, {"blowfish", std::string(112, 'e')}}) {
        for (const char* mode : {"ecb", "cbc", "cfb", "ofb", "ctr"}) {
            std::vector<std::string> common = {"-c", cipher, "-m", mode, "-k", key};
            if (std::string(mode) != "ecb") common.insert(common.end(), {"-i", std::string(16, '3')});
            std::vector<std::string> e = {"enc"}, d = {"dec"};
            e.insert(e.end(), common.begin(), common.end());
            d.insert(d.end(), common.begin(), common.end());
            e.insert(e.end(), {"data", "enc"});
            d.insert(d.end(), {"enc", "back"});
            ASSERT_EQ(run(e).status, 0) << cipher << " " << mode;
            EXPECT_EQ(read("enc").size(), std::string(mode) == "ecb" || std::string(mode) == "cbc" ? 3008u : 3000u);
            ASSERT_EQ(run(d).status, 0) << cipher << " " << mode;
            EXPECT_EQ(read("back"), data) << cipher << " " << mode;
        }
    }
}

TEST_F(Cli, EncDecArguments) {
    write("in", "some data");
    write("bad", std::string(16, 'x'));
    const std::string k16(32, '0'), iv(32, '1');
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } kCases[] = {
        {{"enc", "-m", "cbc", "-k", k16, "-i", iv, "in", "out"}, 2,
         "the cipher (-c aes128|aes192|aes256|des|tdea|blowfish) is missing"},
        {{"enc", "-c", "rc2", "-m", "cbc", "-k", k16, "-i", iv, "in", "out"}, 2, "unknown cipher 'rc2'"},
        {{"enc", "-c", "des", "-m", "ecb", "-k", k16, "in", "out"}, 1,
         "quelvor: key: des needs 8 bytes (16 hex digits), got 16\n"},
        {{"enc", "-c", "tdea", "-m", "ecb", "-k", k16, "in", "out"}, 1,
         "quelvor: key: tdea needs 24 bytes (48 hex digits), got 16\n"},
        {{"enc", "-c", "blowfish", "-m", "ecb", "-k", std::string(114, '0'), "in", "out"}, 1,
         "quelvor: key: blowfish needs 1 to 56 bytes (2 to 112 hex digits), got 57\n"},
        {{"enc", "-c", "blowfish", "-m", "ecb", "-k", "", "in", "out"}, 1, "got 0\n"},
        {{"enc", "-c", "des", "-m", "cbc", "-k", std::string(16, '0'), "-i", iv, "in", "out"}, 1,
         "quelvor: IV: cbc needs 8 bytes (16 hex digits), got 16\n"},
        {{"enc", "-c", "aes128", "-k", k16, "in", "out"}, 2, "the mode (-m ecb|cbc|cfb|ofb|ctr) is missing"},
        {{"enc", "-c", "aes128", "-m", "xts", "-k", k16, "in", "out"}, 2, "unknown mode 'xts'"},
        {{"enc", "-c", "aes128", "-m", "ecb", "in", "out"}, 2, "the key (-k HEXKEY) is missing"},
        {{"enc", "-c", "aes128", "-m", "cbc", "-k", k16, "in", "out"}, 2, "the IV (-i HEXIV) is missing"},
        {{"enc", "-c", "aes128", "-m", "ecb", "-k", k16, "-i", iv, "in", "out"}, 2, "ecb takes no IV"},
        {{"enc", "-c", "aes128", "-m", "ecb", "-k", k16, "in"}, 2, "expected IN and OUT"},
        {{"enc", "-c", "aes128", "-m", "ecb", "-k", k16, "-", "out"}, 2, "must be files"},
        {{"enc", "-c", "aes256", "-m", "ecb", "-k", k16, "in", "out"}, 1,
         "quelvor: key: aes256 needs 32 bytes (64 hex digits), got 16\n"},
        {{"enc", "-c", "aes128", "-m", "ecb", "-k", "xyz", "in", "out"}, 1, "(BAD_FORMAT_ERROR)"},
        {{"enc", "-c", "aes128", "-m", "ctr", "-k", k16, "-i", "0011", "in", "out"}, 1,
         "quelvor: IV: ctr needs 16 bytes (32 hex digits), got 2\n"},
        {{"enc", "-c", "aes128", "-m", "ecb", "-k", k16, "missing", "out"}, 1, "quelvor: missing: "},
        {{"enc", "-c", "aes128", "-m", "ecb", "-k", k16, "in", "in"}, 1, "quelvor: in: is the input file"},
        {{"dec", "-c", "aes128", "-m", "ecb", "-k", k16, "in", "out"}, 1, "quelvor: in: "},
        {{"dec", "-c", "aes128", "-m", "ecb", "-k", k16, "bad", "out"}, 1, "the padding is wrong"},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(read("in"), "some data");
    EXPECT_FALSE(exists(dir.file("out")));
}

// ---- mac, wrap and unwrap, gcm-enc and gcm-dec ---------------------------

TEST_F(Cli, MacKnownAnswers) {
    const auto vectors = section("mac");
    ASSERT_EQ(vectors.size(), 5u);
    for (const auto& v : vectors) {
        const std::vector<std::uint8_t> in = v.bytes("In");
        const std::string msg(in.begin(), in.end());
        write("msg", msg);
        Result r = run({"mac", "-a", v.text("Alg"), "-k", v.text("Key"), "msg", "msg"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(r.out, v.text("Out") + "  msg\n" + v.text("Out") + "  msg\n") << v.where();
        r = run({"mac", "-a", v.text("Alg"), "-k", v.text("Key")}, msg);
        EXPECT_EQ(r.out, v.text("Out") + "  -\n") << v.where();
    }
    // Upper-case names and keys, and the empty message of SP 800-38B D.1.
    EXPECT_EQ(run({"mac", "-a", "CMAC-AES128", "-k", "2B7E151628AED2A6ABF7158809CF4F3C"}).out,
              "bb1d6929e95937287fa37d129b756746  -\n");
}

TEST_F(Cli, MacArguments) {
    expect_refusals({
        {{"mac", "-k", "00"}, 2, "the algorithm (-a ALG) is missing"},
        {{"mac", "-a", "cmac-aes512", "-k", "00"}, 2, "unknown algorithm 'cmac-aes512'"},
        {{"mac", "-a", "hmac-md2", "-k", "00"}, 2, "unknown algorithm 'hmac-md2'"},
        {{"mac", "-a", "sha256", "-k", "00"}, 2, "unknown algorithm 'sha256'"},
        {{"mac", "-a", "cmac-aes128"}, 2, "the key (-k HEXKEY) is missing"},
        {{"mac", "-a", "cmac-aes128", "-k", "00"}, 1, "quelvor: key: cmac-aes128 needs 16 bytes (32 hex digits), got 1\n"},
        {{"mac", "-a", "cmac-tdea", "-k", std::string(32, '0')}, 1, "cmac-tdea needs 24 bytes (48 hex digits), got 16"},
        {{"mac", "-a", "hmac-sha1", "-k", "0g"}, 1, "quelvor: key (an even number of hex digits): "},
        {{"mac", "-a", "cmac-aes128", "-k", std::string(32, '0'), "missing"}, 1, "quelvor: missing: "},
    }, "data");
}

TEST_F(Cli, WrapAndUnwrapKnownAnswers) {
    const auto vectors = section("wrap");
    ASSERT_EQ(vectors.size(), 4u);
    for (const auto& v : vectors) {
        const std::string alg = v.text("Alg");
        if (alg != "tdea") {
            const Result w = run({"wrap", "-a", alg, "-k", v.text("KEK"), v.text("Key")});
            EXPECT_EQ(w.status, 0) << v.where() << ": " << w.err;
            EXPECT_EQ(w.out, v.text("Wrapped") + "\n") << v.where();
        }
        const Result u = run({"unwrap", "-a", alg, "-k", v.text("KEK"), v.text("Wrapped")});
        EXPECT_EQ(u.status, 0) << v.where() << ": " << u.err;
        EXPECT_EQ(u.out, v.text("Key") + "\n") << v.where();
    }
    // Triple DES: two wraps differ, and each unwraps to the key.
    const std::string kek(48, 'A'), key = "00112233445566778899AABBCCDDEEFF0011223344556677";
    const Result a = run({"wrap", "-a", "tdea", "-k", kek, key}), b = run({"wrap", "-a", "TDEA", "-k", kek, key});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.out.size(), 81u);
    EXPECT_NE(a.out, b.out);
    for (const Result* w : {&a, &b})
        EXPECT_EQ(run({"unwrap", "-a", "tdea", "-k", kek, w->out.substr(0, 80)}).out, key + "\n");
}

TEST_F(Cli, WrapAndUnwrapArguments) {
    const std::string kek16(32, '0'), key16(32, '1');
    expect_refusals({
        {{"wrap", "-k", kek16, key16}, 2, "the algorithm (-a aes128|aes192|aes256|tdea) is missing"},
        {{"wrap", "-a", "des", "-k", kek16, key16}, 2, "unknown algorithm 'des'"},
        {{"wrap", "-a", "aes128", key16}, 2, "the key-encryption key (-k HEXKEK) is missing"},
        {{"wrap", "-a", "aes128", "-k", kek16}, 2, "expected the key data (HEXDATA)"},
        {{"unwrap", "-a", "aes128", "-k", kek16, key16, key16}, 2, "expected the wrapped key (HEXDATA)"},
        {{"wrap", "-a", "aes256", "-k", kek16, key16}, 1, "quelvor: KEK: aes256 needs 32 bytes (64 hex digits), got 16\n"},
        {{"wrap", "-a", "aes128", "-k", kek16, "0011"}, 1,
         "quelvor: key data: aes128 needs 16 bytes or more, a multiple of 8, got 2\n"},
        {{"wrap", "-a", "tdea", "-k", std::string(48, '0'), key16}, 1,
         "quelvor: key data: tdea needs 24 bytes, got 16\n"},
        {{"unwrap", "-a", "aes128", "-k", kek16, key16}, 1,
         "quelvor: wrapped key: aes128 needs 24 bytes or more, a multiple of 8, got 16\n"},
        {{"wrap", "-a", "aes128", "-k", kek16, "00112"}, 1, "quelvor: key data (an even number of hex digits): "},
        {{"unwrap", "-a", "aes128", "-k", "000102030405060708090A0B0C0D0E0F",
          "1FA68B0A8112B447AEF34BD8FB5A7B829D3E862371D2CFE6"},
         1, "quelvor: wrapped key: Decryption error (DECRYPT_ERROR): the integrity check failed"},
    });
}

TEST_F(Cli, GcmEncDecKnownAnswersAndRoundTrips) {
    const auto vectors = section("gcm");
    ASSERT_EQ(vectors.size(), 3u);
    for (const auto& v : vectors) {
        const auto in = v.bytes("In"), aad = v.bytes("AAD"), want = v.bytes("Out");
        write("plain", std::string(in.begin(), in.end()));
        write("aad", std::string(aad.begin(), aad.end()));
        Result r = run({"gcm-enc", "-k", v.text("Key"), "-i", v.text("IV"), "-a", "aad", "plain", "sealed"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(read("sealed"), std::string(want.begin(), want.end())) << v.where();
        r = run({"gcm-dec", "-k", v.text("Key"), "-i", v.text("IV"), "-a", "aad", "sealed", "opened"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(read("opened"), std::string(in.begin(), in.end())) << v.where();
    }
    // Through standard input and output, without AAD, a large binary file and an empty one.
    const std::string key(64, '7'), iv = "000102030405060708090a0b";
    for (const std::string& data : {noise(300000, 5), std::string()}) {
        write("big", data);
        Result r = run({"gcm-enc", "-k", key, "-i", iv, "big", "-"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), data.size() + 16);
        r = run({"gcm-dec", "-k", key, "-i", iv, "-", "back"}, r.out);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read("back") == data);
    }
}

TEST_F(Cli, GcmDecWritesNothingWhenTheTagFails) {
    const std::string key(32, 'a'), iv = "cafebabefacedbaddecaf888";
    write("plain", "attack at dawn");
    write("aad", "header");
    ASSERT_EQ(run({"gcm-enc", "-k", key, "-i", iv, "-a", "aad", "plain", "sealed"}).status, 0);
    const std::string sealed = read("sealed");
    struct Change {
        const char* what;
        std::vector<std::string> args;
        std::string file;
    };
    std::string flipped = sealed, tag_flipped = sealed;
    flipped[3] ^= 0x01;
    tag_flipped.back() ^= 0x80;
    const Change changes[] = {
        {"a ciphertext bit", {"-k", key, "-i", iv, "-a", "aad"}, flipped},
        {"a tag bit", {"-k", key, "-i", iv, "-a", "aad"}, tag_flipped},
        {"no AAD", {"-k", key, "-i", iv}, sealed},
        {"another IV", {"-k", key, "-i", "cafebabefacedbaddecaf889", "-a", "aad"}, sealed},
        {"another key", {"-k", std::string(32, 'b'), "-i", iv, "-a", "aad"}, sealed},
    };
    for (const Change& c : changes) {
        write("damaged", c.file);
        std::vector<std::string> args = {"gcm-dec"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("damaged");
        args.push_back("opened");
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find("quelvor: damaged: Decryption error (DECRYPT_ERROR): the tag does not match"),
                  std::string::npos)
            << c.what << ": " << r.err;
        EXPECT_FALSE(exists(dir.file("opened"))) << c.what;
        // Nor does anything reach standard output.
        args.back() = "-";
        EXPECT_EQ(run(args).out, "") << c.what;
    }
}

TEST_F(Cli, GcmArguments) {
    write("in", "some data");
    write("short", std::string(15, 'x'));
    const std::string key(32, '0'), iv = "00";
    expect_refusals({
        {{"gcm-enc", "-i", iv, "in", "out"}, 2, "the key (-k HEXKEY) is missing"},
        {{"gcm-enc", "-k", key, "in", "out"}, 2, "the IV (-i HEXIV) is missing"},
        {{"gcm-enc", "-k", key, "-i", iv, "in"}, 2, "expected IN and OUT"},
        {{"gcm-enc", "-k", std::string(40, '0'), "-i", iv, "in", "out"}, 1,
         "quelvor: key: AES-GCM needs 16, 24 or 32 bytes (32, 48 or 64 hex digits), got 20\n"},
        {{"gcm-enc", "-k", "00zz", "-i", iv, "in", "out"}, 1, "quelvor: key (an even number of hex digits): "},
        {{"gcm-enc", "-k", key, "-i", "", "in", "out"}, 1, "quelvor: IV: AES-GCM needs 1 byte or more"},
        {{"gcm-enc", "-k", key, "-i", "0", "in", "out"}, 1, "quelvor: IV (an even number of hex digits): "},
        {{"gcm-enc", "-k", key, "-i", iv, "missing", "out"}, 1, "quelvor: missing: "},
        {{"gcm-enc", "-k", key, "-i", iv, "-a", "missing", "in", "out"}, 1, "quelvor: missing: "},
        {{"gcm-enc", "-k", key, "-i", iv, "in", "in"}, 1, "quelvor: in: is the input file"},
        {{"gcm-dec", "-k", key, "-i", iv, "short", "out"}, 1,
         "quelvor: short: too short for AES-GCM: it must end with the 16-byte tag\n"},
    });
    EXPECT_EQ(read("in"), "some data");
    EXPECT_FALSE(exists(dir.file("out")));
}

}  // namespace
