// hex, unhex, b64, unb64, crc, deflate, inflate and wipe.
#include "tools/cli.hpp"

#include <quelvor.h>
#include <zlib.h>

#include <filesystem>

namespace {

using namespace qvcli;

// Each case runs twice, first with its text on standard input and then from a file named on the
// command line, and both runs must write the same bytes. Empty text gives no output at all, not
// even a line end.
TEST_F(Cli, TextFormsFromStandardInputAndFiles) {
    // With -w 4 the cut comes after four characters of output, not of input: "abcde" makes ten hex
    // digits and so lines of 4, 4 and 2. With -w 0 b64 leaves out the final line end, while hex
    // keeps it.
    const struct {
        // args[0] is the command. A case must not name a file itself, because the loop appends
        // one.
        std::vector<std::string> args;
        // Text that holds a NUL byte needs the constructor that takes a length, as the 4-byte case
        // does; built from the bare literal, that string would be empty.
        std::string in;
        std::string out;
    } kCases[] = {
        {{"hex"}, "abc", "616263\n"},
        {{"hex"}, "", ""},
        {{"hex"}, std::string("\x00\x7f\x80\xff", 4), "007F80FF\n"},
        {{"hex", "-w", "4"}, "abcde", "6162\n6364\n65\n"},
        {{"b64"}, "abc", "YWJj\n"},
        {{"b64"}, "ab", "YWI=\n"},
        {{"b64"}, "a", "YQ==\n"},
        {{"b64"}, "", ""},
        {{"b64", "-w", "4"}, "abcdefg", "YWJj\nZGVm\nZw==\n"},
        {{"b64", "-w", "0"}, "abcd", "YWJjZA=="},
        {{"hex", "-w", "0"}, "abc", "616263\n"},
        {{"unhex"}, "61 62:63\n", "abc"},
        {{"unhex"}, "6a6B", "jk"},
        {{"unhex"}, "", ""},
        {{"unb64"}, "YW\r\nJj\n", "abc"},
        {{"unb64"}, "YQ==", "a"},
        {{"unb64"}, "YQ", "a"},
        {{"unb64"}, "YWI=", "ab"},
        {{"unb64"}, "YWI=YWI=", "abab"},
        {{"unb64", "-i"}, "YW*Jj !", "abc"},
        {{"b64", "-d"}, "YWJj\n", "abc"},
        {{"b64", "-d", "--ignore-garbage"}, "Y W J j", "abc"},
    };
    for (const auto& c : kCases) {
        const Result piped = run(c.args, c.in);
        EXPECT_EQ(piped.status, 0) << c.args[0] << " " << c.in << ": " << piped.err;
        EXPECT_EQ(piped.out, c.out) << c.args[0] << " " << c.in;
        write("input", c.in);
        // The table is const, so the file name goes onto a copy.
        std::vector<std::string> named = c.args;
        named.push_back("input");
        // This run is given no text, so output that is not empty can only come from the file.
        EXPECT_EQ(run(named).out, c.out) << c.args[0] << " input: " << c.in;
    }
}

// The same lines as base64 writes: 76 characters, and -w 0 for one line
// without a line end.
TEST_F(Cli, Base64LinesAsBase64WritesThem) {
    // 1000 bytes are 333 groups of three and one byte over, so the Base64 text ends in a padded
    // group.
    const std::string data = noise(1000, 3);
    const Result wrapped = run({"b64"}, data);
    ASSERT_EQ(wrapped.status, 0);
    const std::string one_line = run({"b64", "-w", "0"}, data).out;
    // Adding 2 before the division counts the partial group: 1002 / 3 is 334 groups, times 4 is
    // 1336 characters. A line end in the one-line form would fail here, before the loop cuts the
    // text up.
    ASSERT_EQ(one_line.size(), (data.size() + 2) / 3 * 4);
    std::string expected;
    // substr returns what is left at the end, so the last line may be short: 1336 characters are
    // 17 lines of 76 and one of 44, which gets its line end too.
    for (std::size_t i = 0; i < one_line.size(); i += 76) expected += one_line.substr(i, 76) + "\n";
    EXPECT_EQ(wrapped.out, expected);
    EXPECT_EQ(run({"unb64"}, wrapped.out).out, data);
}

TEST_F(Cli, MalformedTextIsRefused) {
    // What came before the fault has been written, as base64 -d does.
    Result r = run({"unhex"}, "ABC!");
    EXPECT_EQ(r.status, 1);
    // A and B make the byte 0xAB, and C is left without a partner. The message is about that odd
    // digit, not about the "!".
    EXPECT_EQ(r.out, "\xAB");
    EXPECT_EQ(r.err, "quelvor unhex: standard input: an odd number of hex digits\n");
    // These cases share the input given as the last argument, "ABC!". Byte positions count from 0,
    // so the fourth character is at byte 3. An expected message may be a whole line or just a part
    // of it.
    expect_refusals({
        {{"unb64"}, 1, "quelvor unb64: standard input: invalid input: a character that is not Base64 at byte 3"},
        {{"b64", "-d"}, 1, "quelvor b64: standard input: invalid input: a character that is not Base64 at byte 3"},
    },
                    "ABC!");
    // One Base64 character carries six bits, too few for a byte.
    expect_refusals({{{"unb64"}, 1, "invalid input: the last group has a single character"}}, "Y");
    // Padding may start only after two characters of a group; here it starts after one, at byte 1.
    expect_refusals({{{"unb64"}, 1, "invalid input: misplaced \"=\" padding at byte 1"}}, "Y===");
    // The "=" at byte 2 could be the first of two, so the fault shows only at byte 3, where a
    // second "=" would have to stand.
    expect_refusals({{{"unb64"}, 1, "invalid input: misplaced \"=\" padding at byte 3"}}, "YW=J");
    // Options that do not fit together are a usage error with status 2, whereas malformed data
    // gives status 1.
    expect_refusals({{{"b64", "-i"}, 2, "--ignore-garbage goes with -d"}, {{"b64", "-d", "-w", "4"}, 2, "-w goes with encoding"}});
}

TEST_F(Cli, LargeBinaryRoundTrips) {
    // Over 3 MiB, so that every stage works in several pieces and the last is short.
    const std::string data = noise(3 * 1024 * 1024 + 7, 0x12345678u);
    const Result h = run({"hex"}, data);
    ASSERT_EQ(h.status, 0);
    // Two digits for each byte and one line end: without -w, hex does not wrap even 6291470
    // digits.
    EXPECT_EQ(h.out.size(), 2 * data.size() + 1);
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of
    // binary data on a failure.
    EXPECT_TRUE(run({"unhex"}, h.out).out == data);
    const Result b = run({"b64", "-w", "0"}, data);
    ASSERT_EQ(b.status, 0);
    // The 3145735 bytes leave a remainder of 1 when divided by 3, so this is 1048579 groups or
    // 4194316 characters, with no line end.
    EXPECT_EQ(b.out.size(), (data.size() + 2) / 3 * 4);
    EXPECT_TRUE(run({"unb64"}, b.out).out == data);
}

TEST_F(Cli, CrcLines) {
    write("nine.txt", "123456789");
    write("empty", "");
    // Lines come in the order of the operands, and an empty file still gets its line, with a CRC
    // of 0.
    EXPECT_EQ(run({"crc", "nine.txt", "empty"}).out, "cbf43926  nine.txt\n00000000  empty\n");
    EXPECT_EQ(run({"crc"}, "The quick brown fox jumps over the lazy dog").out, "414fa339  -\n");
    // Streamed in pieces, it is zlib's CRC of the whole.
    const std::string data = noise(200000, 5);
    // zlib takes the CRC so far as its first argument, and 0 starts a new one.
    const uLong want = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    char line[16];
    // The width of 8 keeps leading zeros, which a CRC below 0x10000000 would otherwise lose. Eight
    // digits and the terminator fit in the 16 characters.
    std::snprintf(line, sizeof line, "%08lx", want);
    EXPECT_EQ(run({"crc"}, data).out, std::string(line) + "  -\n");
    // A file that cannot be read is an error, not a CRC of 0; the others are still listed.
    std::filesystem::create_directory(dir.file("folder"));
    // The two bad names stand between good ones, so the line for "empty" shows that the run goes
    // on after an error.
    const Result r = run({"crc", "nine.txt", "missing", "folder", "empty"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cbf43926  nine.txt\n00000000  empty\n");
    EXPECT_EQ(r.err,
              "quelvor crc: missing: No such file or directory (OPEN_ERROR)\n"
              "quelvor crc: folder: Is a directory (OPEN_ERROR)\n");
}

// Makes a stream with zlib itself at level 9, so that inflate is tested on input that the tool did
// not write.
std::string zlib_compress(const std::string& data) {
    // n starts as the upper limit for the compressed size. compress2 replaces it with the size
    // written, and the resize cuts the buffer to that.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(n);
    return out;
}

// Inflates with zlib itself. A failure returns a marker text that equals none of the contents
// tested, so the caller's comparison fails without a separate status.
std::string zlib_uncompress(const std::string& z, std::size_t size) {
    // n tells zlib how much room there is, and that is exactly the expected size. A stream that
    // inflates to more is an error, and a shorter result compares unequal after the resize.
    uLongf n = static_cast<uLongf>(size);
    std::string out(size + 1, '\0');
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()),
                   static_cast<uLong>(z.size())) != Z_OK)
        return "(not a zlib stream)";
    out.resize(n);
    return out;
}

// deflate writes a zlib stream that zlib reads; inflate reads any zlib
// stream, whatever it inflates to.
TEST_F(Cli, DeflateAndInflateSpeakZlib) {
    std::string text;
    // Only 37 different lines occur in about 1.4 million bytes, so the text compresses very well.
    for (int i = 0; i < 50000; ++i) text += "line " + std::to_string(i % 37) + " of a repetitive text\n";
    // The noise must stay last, because the size check after the loop reads the in.z that the last
    // round leaves.
    for (const std::string& content : {std::string(), std::string("abc"), text, noise(65536 + 3, 99u)}) {
        write("in.bin", content);
        Result r = run({"deflate", "in.bin", "in.z"});
        ASSERT_EQ(r.status, 0) << r.err;
        // One direction: the tool's stream goes through zlib. The other follows, with zlib's
        // stream through the tool.
        EXPECT_TRUE(zlib_uncompress(read("in.z"), content.size()) == content) << content.size();
        write("other.z", zlib_compress(content));
        r = run({"inflate", "other.z", "-"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == content) << content.size();
    }
    EXPECT_LT(read("in.z").size(), 100000u);  // the last content, noise, did not shrink; the text did
    write("text", text);
    ASSERT_EQ(run({"deflate", "-", "text.z"}, text).status, 0);
    EXPECT_LT(read("text.z").size(), text.size() / 50);
    // The text inflates to far more than twice its compressed size.
    EXPECT_TRUE(run({"inflate", "text.z", "-"}).out == text);
}

// What the library's one call writes for the whole input.
std::string library_deflate(const std::string& data) {
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    // Called without a buffer, ZLIB_Deflate returns the size that the output needs; the second
    // call does the writing.
    const int32_t need = ZLIB_Deflate(nullptr, 0, in, static_cast<int32_t>(data.size()));
    // A failed call ends in an empty string, which the test below catches: a zlib stream is not
    // empty even for empty input.
    std::string out(static_cast<std::size_t>(need > 0 ? need : 0), '\0');
    const int32_t n = ZLIB_Deflate(reinterpret_cast<unsigned char*>(out.data()), need, in,
                                   static_cast<int32_t>(data.size()));
    // The size written may be below the size asked for, and trailing zeros would spoil the byte
    // comparison.
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

// deflate streams a piece at a time, yet writes byte for byte what
// ZLIB_Deflate writes for the whole input at once: for inputs that end on and
// around the pieces' edges, that compress well and not at all, from files and
// standard input, in the sized container too.
TEST_F(Cli, DeflateWritesWhatZlibDeflateWrites) {
    std::string text;
    for (int i = 0; i < 120000; ++i) text += "line " + std::to_string(i % 101) + " of a text that repeats\n";
    // The data changes between noise and highly compressible runs at offsets 100000, 400000 and
    // 470000, none of them a multiple of 65536, so the changes fall inside pieces.
    const std::string mixed = noise(100000, 4u) + std::string(300000, '\0') + noise(70000, 5u) + text.substr(0, 99999);
    for (const std::string& content : {std::string(), std::string("a"), noise(65536, 1u), noise(3 * 65536 + 1, 2u),
                                       text, mixed}) {
        const std::string expected = library_deflate(content);
        // An empty result means that the library call failed, and there is nothing to compare
        // with.
        ASSERT_FALSE(expected.empty());
        write("in", content);
        ASSERT_EQ(run({"deflate", "in", "in.z"}).status, 0);
        EXPECT_TRUE(read("in.z") == expected) << content.size() << ": " << read("in.z").size() << " vs " << expected.size();
        EXPECT_TRUE(run({"deflate", "-", "-"}, content).out == expected) << content.size();
        ASSERT_EQ(run({"deflate", "--sized", "-", "in.qvz"}, content).status, 0);
        // The container puts 12 bytes before the stream, the mark of 4 and the length of 8. The
        // stream after them must be unchanged.
        EXPECT_TRUE(read("in.qvz").substr(12) == expected) << content.size();
        // No option tells inflate that this is a container; it finds out from the data.
        EXPECT_TRUE(run({"inflate", "in.qvz", "-"}).out == content) << content.size();
    }
}

// inflate stops a stream that inflates past its limit (-l, 2 GiB unless
// given), before it writes more than the limit, and writes no OUT file.
TEST_F(Cli, InflateStopsAtItsLimit) {
    const std::string zeros(8u << 20, '\0');
    write("zeros.z", library_deflate(zeros));
    // Below 10000 bytes for 8388608 means more than 800 to 1, the kind of stream that the limit is
    // for.
    EXPECT_LT(read("zeros.z").size(), 10000u);
    // The limit is inclusive: 8M is 8388608, exactly the size of the data.
    const Result whole = run({"inflate", "-l", "8M", "zeros.z", "-"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(whole.out == zeros);
    EXPECT_EQ(run({"inflate", "zeros.z", "-"}).out.size(), zeros.size());
    // The refusals below name this file as OUT, so its old content shows whether one of them
    // touched it.
    write("out", "before");
    // The first limit is one byte below the real size. A stream over its limit gives status 1,
    // while a limit that is zero, empty, malformed or too large is a usage error with status 2.
    expect_refusals({
        {{"inflate", "-l", "8388607", "zeros.z", "out"}, 1,
         "quelvor inflate: zeros.z: inflates to more than the limit of 8388607 bytes (-l)"},
        {{"inflate", "--limit", "1k", "zeros.z", "out"}, 1, "zeros.z: inflates to more than the limit of 1024 bytes"},
        {{"inflate", "-l", "0", "zeros.z", "out"}, 2, "quelvor inflate: -l: must be at least 1"},
        {{"inflate", "-l", "1X", "zeros.z", "out"}, 2, "quelvor inflate: -l: not a number: '1X'"},
        {{"inflate", "-l", "", "zeros.z", "out"}, 2, "quelvor inflate: -l: not a number"},
        {{"inflate", "-l", "99999999T", "zeros.z", "out"}, 2, "quelvor inflate: -l: too large"},
    });
    EXPECT_EQ(read("out"), "before");
    // On standard output some data may already be out when the limit is met, but never more than
    // the limit.
    const Result cut = run({"inflate", "-l", "100000", "zeros.z", "-"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_LE(cut.out.size(), 100000u);
    // The sized container's length counts against the limit before anything is inflated.
    write("zeros", zeros);
    ASSERT_EQ(run({"deflate", "--sized", "zeros", "zeros.qvz"}).status, 0);
    expect_refusals({{{"inflate", "-l", "1M", "zeros.qvz", "out"}, 1,
                      "zeros.qvz: the recorded length is too large (8388608 bytes, more than the limit of 1048576, -l)"}});
    EXPECT_EQ(read("out"), "before");
    // A recorded length equal to the limit passes, as for a plain stream.
    EXPECT_TRUE(run({"inflate", "-l", "8M", "zeros.qvz", "-"}).out == zeros);
}

TEST_F(Cli, SizedContainer) {
    const std::string data = std::string(3000, 'q') + "tail";
    write("data", data);
    ASSERT_EQ(run({"deflate", "--sized", "data", "data.qvz"}).status, 0);
    const std::string packed = read("data.qvz");
    // The lines below index into the 12-byte header, so the test must end here if it is not there.
    ASSERT_GE(packed.size(), 12u);
    EXPECT_EQ(packed.substr(0, 4), "QVZ1");
    // The length is stored low byte first: 3004 is 0x0BBC, so the bytes are 0xBC and 0x0B, and 188
    // + 11 * 256 is 3004. The casts keep 0xBC from becoming negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(packed[4]) | static_cast<unsigned char>(packed[5]) << 8, 3004);
    EXPECT_EQ(run({"inflate", "data.qvz", "-"}).out, data);
    // Returns a copy of the container with another length in bytes 4 to 11 and the stream
    // untouched, so the length is the one thing wrong.
    auto with_length = [&](std::uint64_t n) {
        std::string s = packed;
        for (int i = 0; i < 8; ++i) s[4 + i] = static_cast<char>(n >> (8 * i));
        return s;
    };
    write("longer.qvz", with_length(3005));
    write("shorter.qvz", with_length(3003));
    write("far_shorter.qvz", with_length(1000));
    // 2 to the power 40 is above the default limit, so the recorded number alone is enough to
    // refuse it.
    write("huge.qvz", with_length(std::uint64_t{1} << 40));
    expect_refusals({
        {{"inflate", "longer.qvz", "out"}, 1, "quelvor inflate: longer.qvz: the data does not inflate to the recorded length"},
        {{"inflate", "shorter.qvz", "out"}, 1, "shorter.qvz: the data inflates to more than the recorded length"},
        {{"inflate", "far_shorter.qvz", "out"}, 1, "far_shorter.qvz: the data inflates to more than the recorded length"},
        {{"inflate", "huge.qvz", "out"}, 1, "huge.qvz: the recorded length is too large"},
    });
    // OUT did not exist before these runs, and a refused one must not leave a partial file behind.
    EXPECT_FALSE(exists("out"));
}

TEST_F(Cli, InflateRefusesBadData) {
    const std::string text = std::string(3000, 'q') + "tail";
    write("text", text);
    ASSERT_EQ(run({"deflate", "text", "good.z"}).status, 0);
    const std::string good = read("good.z");
    std::string flipped = good;
    // This changes a single bit in the middle, so the length stays right and only the content is
    // corrupt.
    flipped[good.size() / 2] ^= 0x20;
    write("plain.txt", "just some text, never compressed");
    write("flipped.z", flipped);
    // A zlib stream ends in a 4-byte checksum, so cutting 5 bytes also takes the last byte of the
    // compressed data.
    write("cut.z", good.substr(0, good.size() - 5));
    write("out", "an existing file");
    for (const char* name : {"plain.txt", "flipped.z", "cut.z"}) {
        const Result r = run({"inflate", name, "out"});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, std::string("quelvor inflate: ") + name + ": not a zlib stream, or a corrupt or cut one (code 84)\n");
        EXPECT_EQ(read("out"), "an existing file") << name;
    }
    // "./text" is another spelling of the same file, so comparing the two names as text would not
    // find it. Writing OUT would destroy the input while it is being read.
    expect_refusals({{{"deflate", "text"}, 2, "expected IN and OUT"},
                     {{"deflate", "text", "./text"}, 2, "OUT is the file IN"}});
    EXPECT_EQ(read("text"), text);
}

TEST_F(Cli, WipeDeletesFiles) {
    write("secret1", noise(10000, 5u));
    write("secret2", "");
    Result r = run({"wipe", "secret1", "secret2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Joining both outputs checks in one step that a successful wipe prints nothing.
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_FALSE(exists("secret1"));
    EXPECT_FALSE(exists("secret2"));
    write("secret3", "x");
    std::filesystem::create_directory(dir.file("folder"));
    // The good file comes last, so its removal shows that the two errors before it did not end the
    // run.
    r = run({"wipe", "nothere", "folder", "secret3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "quelvor wipe: nothere: No such file or directory (OPEN_ERROR)\n"
              "quelvor wipe: folder: Is a directory (OPEN_ERROR)\n");
    EXPECT_FALSE(exists("secret3"));
    EXPECT_TRUE(exists("folder"));
}

}  // namespace
