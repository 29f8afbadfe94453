// hash, hmac, mac and kdf: published answers, the streamed results against
// the library's one-call functions, and the checksum dialect of sha256sum.
#include "tools/cli.hpp"

#include <quelvor.h>

namespace {

using namespace qvcli;

// The SHA-256 digest of "abc", in the lower-case form that hash prints.
const char kAbc256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// The SHA-256 digest of empty input.
const char kEmpty256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Lengths around the tool's 64 KiB pieces and the digests' blocks.
const std::size_t kLengths[] = {0, 1, 55, 56, 64, 111, 112, 128, 65535, 65536, 65537, 3 * 65536 + 17};

TEST_F(Cli, HashKnownAnswers) {
    const auto vectors = section("hash");
    // Without this check a vector file with no such section would let the loop pass with nothing
    // tested.
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const std::vector<std::uint8_t> in = v.bytes("In");
        // Building the string from iterators keeps NUL bytes in the message.
        const std::string msg(in.begin(), in.end());
        write("msg", msg);
        Result r = run({"hash", "-a", v.text("Alg"), "msg"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(r.out, v.text("Out") + "  msg\n") << v.where();
        // With no file named, hash reads standard input and prints "-" in place of the name.
        EXPECT_EQ(run({"hash", "-a", v.text("Alg")}, msg).out, v.text("Out") + "  -\n") << v.where();
        // --raw writes the bytes of the digest alone, with no name and no line end.
        EXPECT_EQ(run({"hash", "-a", v.text("Alg"), "--raw", "msg"}).out, unhex(v.text("Out"))) << v.where();
    }
}

// Every digest, streamed in pieces, equals the library's one-call digest.
TEST_F(Cli, HashStreamsEqualTheLibrary) {
    // The options and the names below are matched by index, so both arrays must keep the same
    // order, and the loop's count of 8 must follow their length.
    const uint32_t kAlgs[] = {OPT_HASH_SHA1,   OPT_HASH_SHA224, OPT_HASH_SHA256, OPT_HASH_SHA384,
                              OPT_HASH_SHA512, OPT_HASH_MD5,    OPT_HASH_MD2,    OPT_HASH_RMD160};
    const char* names[] = {"sha1", "sha224", "sha256", "sha384", "sha512", "md5", "md2", "rmd160"};
    std::vector<std::string> files;
    // 55 bytes are the most that fit in one 64-byte block with the padding, 1 byte and an 8-byte
    // length; 56 need a second block. With 128-byte blocks the padding takes 17 bytes, so the edge
    // lies between 111 and 112.
    for (std::size_t n : kLengths) {
        files.push_back("data" + std::to_string(n));
        // The seed depends on the length, so no file is meant to be just the start of a longer
        // one.
        write(files.back(), noise(n, static_cast<std::uint32_t>(n) + 1));
    }
    for (std::size_t a = 0; a < 8; ++a) {
        std::string want;
        for (const std::string& f : files) {
            const std::string data = read(f);
            // The longest digest here, SHA-512, has 128 hex digits, and the terminator needs one
            // more character. The call is given 128 as its limit.
            char digest[129];
            ASSERT_GT(HASH_HexFromBytes(digest, 128, data.data(), static_cast<int32_t>(data.size()), kAlgs[a]), 0);
            want += std::string(digest) + "  " + f + "\n";
        }
        // One run hashes all the files, so the digest must start afresh for each; state left over
        // from one file would spoil the next line.
        std::vector<std::string> args = {"hash", "-a", names[a]};
        args.insert(args.end(), files.begin(), files.end());
        EXPECT_EQ(run(args).out, want) << names[a];
    }
}

TEST_F(Cli, HashNamesAndFormsAsSha256sum) {
    write("one", "abc");
    write("two", "");
    // The missing file stands between two good ones: its error goes to standard error and makes
    // the status 1, but "two" is still hashed.
    Result r = run({"hash", "one", "missing", "two"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(kAbc256) + "  one\n" + kEmpty256 + "  two\n");
    EXPECT_EQ(r.err, "quelvor hash: missing: No such file or directory (OPEN_ERROR)\n");
    // The algorithm's name is accepted in capitals and with a hyphen, and "-" as an operand means
    // standard input.
    EXPECT_EQ(run({"hash", "-a", "SHA-256", "-"}, "abc").out, std::string(kAbc256) + "  -\n");
    // The value may be joined to its option, as in -asha1. --tag prints the BSD form, with the
    // algorithm in capitals.
    EXPECT_EQ(run({"hash", "-asha1", "--tag", "one"}).out, "SHA1 (one) = a9993e364706816aba3e25717850c26c9cd0d89d\n");
}

TEST_F(Cli, HashDosTextMode) {
    const std::string lf = "line one\nline two\n", crlf = "line one\r\nline two\r\n";
    write("lf.txt", lf);
    write("crlf.txt", crlf);
    // In this mode the byte 0x1A ends the text, so what follows must not count. The pieces are
    // joined with + because within one literal the escape would also take in the letters "af" of
    // "after".
    write("ctrlz.txt", crlf + "\x1a" + "after the end");
    // The first 64 characters of a line are the digest, without the name. The file with plain LF
    // line ends gives the value that the DOS forms must match.
    const std::string want = run({"hash", "lf.txt"}).out.substr(0, 64);
    for (const char* f : {"crlf.txt", "ctrlz.txt", "lf.txt"})
        EXPECT_EQ(run({"hash", "--dos-text", f}).out, want + "  " + f + "\n") << f;
    EXPECT_EQ(run({"hash", "--dos-text"}, crlf).out, want + "  -\n");
    // The same as the library's own text mode for files, and a CR that is not
    // before a LF stays, also across the tool's 64 KiB pieces.
    const std::string long_text = std::string(65535, 'x') + "\r\n" + std::string(10, 'y') + "\r" + "z";
    // The x's fill bytes 0 to 65534, so the CR is the last byte of the first 64 KiB piece and its
    // LF the first byte of the second. The tool must hold the CR back until it sees what follows.
    // The later CR stands before "z" and is kept.
    write("long.txt", long_text);
    char library[65];
    ASSERT_GT(HASH_HexFromFile(library, 64, dir.file("long.txt").c_str(), OPT_HASH_SHA256 | OPT_FILE_TEXT), 0);
    EXPECT_EQ(run({"hash", "--dos-text", "long.txt"}).out, std::string(library) + "  long.txt\n");
}

// -b and -t mark each name as sha256sum marks it, a '*' or a space, and read
// the same bytes; the last of them counts, and --check reads either mark.
// --raw writes the digests alone.
TEST_F(Cli, HashBinaryAndTextMarks) {
    // The content has a DOS line end, so if -t changed line ends while reading, the digest would
    // differ.
    write("one", "abc\r\n");
    const std::string digest = run({"hash", "one"}).out.substr(0, 64);
    // The two forms differ in a single character, the one just before the name.
    const std::string text = digest + "  one\n", binary = digest + " *one\n";
    // -bt sets binary and then text, and the -b after the operand still wins, so options count
    // wherever they stand. With --tag or --raw there is no place for a mark, and -b changes
    // nothing.
    const struct {
        // The failure messages print args[1] and args[2], so a case needs at least three words.
        std::vector<std::string> args;
        std::string out;
    } kCases[] = {
        {{"hash", "-t", "one"}, text},
        {{"hash", "--text", "one"}, text},
        {{"hash", "-b", "one"}, binary},
        {{"hash", "--binary", "one"}, binary},
        {{"hash", "-b", "-t", "one"}, text},
        {{"hash", "-t", "--binary", "one"}, binary},
        {{"hash", "-bt", "one", "-b"}, binary},
        {{"hash", "-b", "one", "one"}, binary + binary},
        {{"hash", "-b", "--tag", "one"}, "SHA256 (one) = " + digest + "\n"},
        {{"hash", "-b", "--raw", "one"}, unhex(digest)},
        {{"hash", "--raw", "one", "one"}, unhex(digest) + unhex(digest)},
    };
    for (const auto& c : kCases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args[1] << " " << c.args[2] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
    }
    EXPECT_EQ(run({"hash", "-b"}, "abc\r\n").out, digest + " *-\n");
    // The list has the same file in three forms: with the star, with the space and as a BSD line.
    write("sums", binary + text + "SHA256 (one) = " + digest + "\n");
    // --strict would make the status 1 if one of the three forms were not recognised.
    Result r = run({"hash", "-c", "--strict", "sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "one: OK\none: OK\none: OK\n");
    // With the content changed all three lines must fail, which shows that the file is read again
    // for each of them.
    write("one", "changed");
    EXPECT_EQ(run({"hash", "-c", "sums"}).out, "one: FAILED\none: FAILED\none: FAILED\n");
    // These are usage errors with status 2, unlike a checksum that does not match, which gives
    // status 1.
    expect_refusals({
        {{"hash", "-c", "-b", "sums"}, 2, "the --binary and --text options are meaningless when verifying checksums"},
        {{"hash", "-c", "--text", "sums"}, 2, "the --binary and --text options are meaningless when verifying"},
        {{"hash", "--tag", "-t", "one"}, 2, "quelvor hash: --tag does not support --text mode"},
        {{"hash", "--tag", "--raw", "one"}, 2, "--tag and --raw are two forms: give one"},
        {{"hash", "-c", "--raw", "sums"}, 2, "--check reads digests; --tag and --raw print them"},
    });
}

TEST_F(Cli, HashCheck) {
    write("a", "abc");
    write("b", "");
    // One line has the space before the name and the other the star, so both marks are read here
    // too.
    const std::string good = std::string(kAbc256) + "  a\n" + kEmpty256 + " *b\n";
    // The empty line and the comment are passed over without a warning, as the empty standard
    // error below shows.
    write("good.sums", good + "\n# a comment\n");
    Result r = run({"hash", "-c", "good.sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a: OK\nb: OK\n");
    EXPECT_EQ(r.err, "");
    // From standard input, with DOS line ends, and in BSD form of any algorithm.
    EXPECT_EQ(run({"hash", "--check"}, std::string(kAbc256) + "  a\r\n").out, "a: OK\n");
    // A BSD line names its own algorithm, so one list can mix them and needs no -a.
    r = run({"hash", "-c"}, "SHA1 (a) = a9993e364706816aba3e25717850c26c9cd0d89d\nMD5 (b) = d41d8cd98f00b204e9800998ecf8427e\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a: OK\nb: OK\n");
    // -a gives the algorithm of the plain lines.
    EXPECT_EQ(run({"hash", "-a", "md5", "-c"}, "900150983cd24fb0d6963f7d28e17f72  a\n").out, "a: OK\n");

    // The list has one line of each bad kind, a digest that does not match, a missing file and a
    // line that is no entry, and then the two good lines.
    const std::string bad = std::string(kEmpty256) + "  a\n" + kEmpty256 + "  gone\n" + "not a digest line\n" + good;
    write("bad.sums", bad);
    r = run({"hash", "-c", "bad.sums"});
    EXPECT_EQ(r.status, 1);
    // Results follow the order of the list. The malformed line gets no result here and shows up
    // only in the warnings.
    EXPECT_EQ(r.out, "a: FAILED\ngone: FAILED open or read\na: OK\nb: OK\n");
    // The error for the missing file comes first, and the three counts follow it.
    EXPECT_EQ(r.err,
              "quelvor hash: gone: No such file or directory (OPEN_ERROR)\n"
              "quelvor hash: WARNING: 1 line is improperly formatted\n"
              "quelvor hash: WARNING: 1 listed file could not be read\n"
              "quelvor hash: WARNING: 1 computed checksum did NOT match\n");
    // --quiet drops the OK lines and keeps the failures.
    r = run({"hash", "-c", "--quiet", "bad.sums"});
    EXPECT_EQ(r.out, "a: FAILED\ngone: FAILED open or read\n");
    // --status drops the results and the warnings, so the exit status carries the answer, but a
    // file that cannot be opened is still reported.
    r = run({"hash", "-c", "--status", "bad.sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quelvor hash: gone: No such file or directory (OPEN_ERROR)\n");

    // Improperly formatted lines fail only with --strict; missing files are
    // skipped with --ignore-missing, but one file must be checked.
    write("loose.sums", good + "garbage\n");
    EXPECT_EQ(run({"hash", "-c", "loose.sums"}).status, 0);
    EXPECT_EQ(run({"hash", "-c", "--strict", "loose.sums"}).status, 1);
    write("missing.sums", good + kEmpty256 + "  gone\n");
    r = run({"hash", "-c", "--ignore-missing", "missing.sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a: OK\nb: OK\n");
    // When the only listed file is missing and skipped, nothing has been checked, and that must
    // not pass as success.
    r = run({"hash", "-c", "--ignore-missing"}, std::string(kEmpty256) + "  gone\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor hash: 'standard input': no file was verified\n");
    write("gone.sums", std::string(kEmpty256) + "  gone\n");
    // A list from a file is named as it was given, while standard input appears in quotes.
    EXPECT_EQ(run({"hash", "-c", "--ignore-missing", "gone.sums"}).err, "quelvor hash: gone.sums: no file was verified\n");
    r = run({"hash", "-c"}, "nothing here\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor hash: 'standard input': no properly formatted checksum lines found\n");
    // What hash writes, --check reads.
    write("c", noise(70000, 3));
    // The list joins SHA-256 lines for three files with a tagged RMD160 line for "c", so "c" is
    // checked twice, each time with another algorithm.
    write("all.sums", run({"hash", "a", "b", "c"}).out + run({"hash", "--tag", "-a", "rmd160", "c"}).out);
    EXPECT_EQ(run({"hash", "-c", "all.sums"}).out, "a: OK\nb: OK\nc: OK\nc: OK\n");
}

TEST_F(Cli, HmacAndMacKnownAnswers) {
    for (const auto& v : section("hmac")) {
        const std::vector<std::uint8_t> in = v.bytes("In");
        const std::string msg(in.begin(), in.end());
        write("msg", msg);
        // The same vectors go through hmac here and through mac with the prefix "hmac-" below, and
        // both commands must give the same value.
        EXPECT_EQ(run({"hmac", "-a", v.text("Alg"), "-k", v.text("Key"), "msg"}).out, v.text("Out") + "  msg\n")
            << v.where();
        EXPECT_EQ(run({"mac", "-a", "hmac-" + v.text("Alg"), "-k", v.text("Key")}, msg).out, v.text("Out") + "  -\n")
            << v.where();
    }
    const auto macs = section("mac");
    // The count is exact, so adding a vector to this section means changing it here as well.
    ASSERT_EQ(macs.size(), 5u);
    for (const auto& v : macs) {
        const std::vector<std::uint8_t> in = v.bytes("In");
        write("msg", std::string(in.begin(), in.end()));
        // The same file is named twice, so the second line is right only if the MAC starts again
        // from the key.
        const Result r = run({"mac", "-a", v.text("Alg"), "-k", v.text("Key"), "msg", "msg"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(r.out, v.text("Out") + "  msg\n" + v.text("Out") + "  msg\n") << v.where();
        // For mac, --binary writes the bytes of the MAC alone, whereas for hash it only marks the
        // name; there the raw form is --raw.
        EXPECT_EQ(run({"mac", "-a", v.text("Alg"), "-k", v.text("Key"), "--binary", "msg"}).out, unhex(v.text("Out")));
    }
    // The empty message of SP 800-38B D.1, and the empty HMAC key.
    EXPECT_EQ(run({"mac", "-a", "CMAC-AES128", "-k", "2B7E151628AED2A6ABF7158809CF4F3C"}).out,
              "bb1d6929e95937287fa37d129b756746  -\n");
    // An empty value for -k counts as a key of zero bytes, not as a missing one. The message is
    // empty as well.
    EXPECT_EQ(run({"hmac", "-k", ""}).out, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad  -\n");
}

// Every MAC, streamed in pieces, equals the library's one-call MAC.
TEST_F(Cli, MacStreamsEqualTheLibrary) {
    const struct {
        const char* alg;
        // The CMAC entries join the kind of MAC and its cipher; the HMAC entries give just the
        // digest's option.
        uint32_t option;
        // The key's length in bytes. CMAC needs exactly the cipher's key size. HMAC takes any
        // length, so the table has a short key of 3 bytes and one of 200, longer than SHA-384's
        // 128-byte block, which HMAC hashes first.
        std::size_t key;
    } kMacs[] = {
        {"cmac-aes128", OPT_MAC_CMAC | OPT_CMAC_AES128, 16}, {"cmac-aes192", OPT_MAC_CMAC | OPT_CMAC_AES192, 24},
        {"cmac-aes256", OPT_MAC_CMAC | OPT_CMAC_AES256, 32}, {"cmac-tdea", OPT_MAC_CMAC | OPT_CMAC_TDEA, 24},
        {"hmac-sha1", OPT_HASH_SHA1, 20},                    {"hmac-sha384", OPT_HASH_SHA384, 200},
        {"hmac-rmd160", OPT_HASH_RMD160, 64},                {"hmac-md5", OPT_HASH_MD5, 3},
    };
    // Around the CMAC blocks of 8 and 16 bytes and the tool's 64 KiB pieces.
    std::vector<std::string> files;
    // CMAC treats a whole last block differently from a partial one, so a streaming tool must keep
    // the last block back until it knows that no more data comes. 65536 bytes end exactly on a
    // piece, and 65544 are whole blocks of 8 but not of 16.
    for (std::size_t n : {std::size_t{0}, std::size_t{8}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                          std::size_t{65536}, std::size_t{65536 + 8}, std::size_t{65536 + 9}}) {
        files.push_back("data" + std::to_string(n));
        write(files.back(), noise(n, static_cast<std::uint32_t>(n) + 5));
    }
    for (const auto& m : kMacs) {
        // The library gets these key bytes directly, while the tool gets the same bytes as hex
        // digits.
        const std::string key = noise(m.key, 77);
        std::string want;
        for (const std::string& f : files) {
            const std::string data = read(f);
            char mac[129];
            // A result above 0 means success. The test must stop on a failure, because the line
            // below reads the buffer as text.
            ASSERT_GT(MAC_HexFromBytes(mac, 128, data.data(), static_cast<int32_t>(data.size()), key.data(),
                                       static_cast<int32_t>(key.size()), m.option),
                      0);
            want += std::string(mac) + "  " + f + "\n";
        }
        std::vector<std::string> args = {"mac", "-a", m.alg, "-k", hex(key)};
        args.insert(args.end(), files.begin(), files.end());
        EXPECT_EQ(run(args).out, want) << m.alg;
    }
}

TEST_F(Cli, MacArguments) {
    // A name must have its "hmac-" or "cmac-" prefix, and md2 is a digest for hash but not for
    // mac. Key lengths are given in hex digits, so 32 zeros are 16 bytes. The last case has a key
    // of the right length, so it gets as far as the file and fails with status 1.
    expect_refusals(
        {
            {{"mac", "-k", "00"}, 2, "quelvor mac: the algorithm (-a ALG) is missing"},
            {{"mac", "-a", "cmac-aes512", "-k", "00"}, 2, "-a: unknown algorithm 'cmac-aes512'"},
            {{"mac", "-a", "hmac-md2", "-k", "00"}, 2, "-a: unknown algorithm 'hmac-md2'"},
            {{"mac", "-a", "sha256", "-k", "00"}, 2, "-a: unknown algorithm 'sha256'"},
            {{"mac", "-a", "cmac-aes128", "-k", "00"}, 2,
             "quelvor mac: -k: the cmac-aes128 key needs 16 bytes (32 hex digits), got 1"},
            {{"mac", "-a", "cmac-tdea", "-k", std::string(32, '0')}, 2,
             "the cmac-tdea key needs 24 bytes (48 hex digits), got 16"},
            {{"mac", "-a", "cmac-aes128", "-k", std::string(32, '0'), "missing"}, 1,
             "quelvor mac: missing: No such file or directory (OPEN_ERROR)"},
        },
        "data");
}

TEST_F(Cli, KdfKnownAnswersAndSources) {
    const auto vectors = section("kdf");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const Result r = run({"kdf", "-a", v.text("Alg"), "-p", v.text("Password"), "-s", v.text("Salt"), "-c",
                              v.text("Count"), "-n", v.text("Bytes")});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        // Without --binary the key is one line of hex digits, with no name after it.
        EXPECT_EQ(r.out, v.text("Out") + "\n") << v.where();
    }
    // RFC 6070's first case from every source of the password and the salt.
    const std::string want = "0C60C80F961F0E71F3A9B524AF6012062FE037A6\n";
    // Only the first line is the password, and its CR LF is no part of it. The second line would
    // change the key if it were read.
    write("pw.txt", "password\r\nnot the password\n");
    // The file holds the salt as hex digits, here the word "salt", and the line end after them is
    // ignored.
    write("salt.hex", "73616c74\n");
    const std::vector<std::string> tail = {"-a", "sha1", "-c", "1", "-n", "20"};
    // Puts the command before a case's options and the shared ones after them, so that a case
    // lists just its password and salt. args is taken by value because both inserts change it.
    auto kdf = [&](std::vector<std::string> args, const std::string& in = "") {
        args.insert(args.begin(), "kdf");
        args.insert(args.end(), tail.begin(), tail.end());
        return run(args, in);
    };
    EXPECT_EQ(kdf({"-P", "pw.txt", "-s", "73616c74"}).out, want);
    EXPECT_EQ(kdf({"-P", "-", "--salt-text", "salt"}, "password\n").out, want);
    EXPECT_EQ(kdf({"-p", "password", "-S", "salt.hex"}).out, want);
    // Hex digits are accepted in either case: 73616C74 here is the same salt as 73616c74 above.
    EXPECT_EQ(kdf({"-p", "password", "--salt-file", "-"}, "73616C74").out, want);
    // The first 40 characters are the 20 bytes asked for; the line end in want is left out, as
    // --binary writes none.
    EXPECT_EQ(kdf({"-p", "password", "-s", "73616c74", "--binary"}).out, unhex(want.substr(0, 40)));
    // An empty salt is a salt.
    EXPECT_EQ(kdf({"-p", "password", "-s", ""}).status, 0);

    // The salt and the password must each come from exactly one source, so two are refused like
    // none. The empty salt in later cases counts as given, and those cases fail on something else.
    // A password file that cannot be read gives status 1, not 2.
    expect_refusals({
        {{"kdf", "-p", "pw", "-c", "1", "-n", "16"}, 2, "give the salt with one of -s, -S and --salt-text"},
        {{"kdf", "-p", "pw", "-s", "00", "--salt-text", "x", "-c", "1", "-n", "16"}, 2, "give the salt with one of"},
        {{"kdf", "-s", "00", "-c", "1", "-n", "16"}, 2, "give the password with one of -p and -P"},
        {{"kdf", "-p", "pw", "-s", "", "-n", "16"}, 2, "the iteration count (-c COUNT) is missing"},
        {{"kdf", "-p", "pw", "-s", "", "-c", "1"}, 2, "the key length (-n BYTES) is missing"},
        {{"kdf", "-a", "md5", "-p", "pw", "-s", "", "-c", "1", "-n", "1"}, 2, "-a: unknown algorithm 'md5'"},
        {{"kdf", "-p", "pw", "-s", "", "-c", "1", "-n", "1", "extra"}, 2, "no operands expected"},
        {{"kdf", "-P", "missing", "-s", "", "-c", "1", "-n", "1"}, 1,
         "quelvor kdf: missing: No such file or directory (OPEN_ERROR)"},
    });
}

}  // namespace

// A list saved by Notepad or PowerShell: UTF-8's byte-order mark before the
// first line is no part of it, so the first entry is checked like the others;
// a UTF-16 list is refused by name, with nothing checked.
TEST_F(Cli, HashCheckByteOrderMarks) {
    // This test stands outside the unnamed namespace, but the names in it, and those of qvcli, can
    // still be used here without a prefix.
    write("a", "abc");
    write("b", "");
    const std::string bom = "\xEF\xBB\xBF";
    // a_bad is a well-formed line with the digest of empty input, so it fails as a mismatch and
    // not as a bad line.
    const std::string a_ok = std::string(kAbc256) + "  a\n", a_bad = std::string(kEmpty256) + "  a\n";
    const std::string b_ok = std::string(kEmpty256) + "  b\n";
    // A mark is skipped only at the very start of a list. In the last case it stands before the
    // second line, which then is no proper entry: it gives no result, and without --strict the
    // status stays 0.
    const struct {
        const char* what;
        std::string list;
        int status;
        std::string out;
    } kLists[] = {
        {"mark, then a matching entry", bom + a_ok + b_ok, 0, "a: OK\nb: OK\n"},
        {"mark, then a differing entry", bom + a_bad + b_ok, 1, "a: FAILED\nb: OK\n"},
        {"mark, then a BSD line", bom + "SHA1 (a) = a9993e364706816aba3e25717850c26c9cd0d89d\n", 0, "a: OK\n"},
        {"mark and DOS line ends", bom + std::string(kAbc256) + "  a\r\n", 0, "a: OK\n"},
        {"a mark further on is no mark", a_ok + bom + b_ok, 0, "a: OK\n"},
    };
    for (const auto& c : kLists) {
        write("list", c.list);
        const Result r = run({"hash", "-c", "list"});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        // The same list on standard input must give the same results, so skipping the mark cannot
        // depend on reading from a file.
        EXPECT_EQ(run({"hash", "-c"}, c.list).out, c.out) << c.what << " (standard input)";
    }
    // The mark counts as no line: nothing improperly formatted.
    write("list", bom + a_ok);
    // If the mark counted as a line or stayed part of the first one, --strict would make this
    // status 1.
    EXPECT_EQ(run({"hash", "-c", "--strict", "list"}).status, 0);
    // A list with nothing but the mark is treated as one without entries. The file stays like this
    // for the UTF-16 runs below.
    write("list", bom);
    EXPECT_EQ(run({"hash", "-c", "list"}).err, "quelvor hash: list: no properly formatted checksum lines found\n");

    // The same mark written in UTF-16 is FF FE with the low byte first and FE FF with the high
    // byte first.
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (const char ch : a_ok + b_ok) {
        // The list is plain ASCII, so a zero byte beside each character makes it UTF-16: "b"
        // becomes 62 00 here and 00 62 in the line below. The braces build a string of these two
        // characters; parentheses would mean a count and a character.
        le += std::string{ch, '\0'};
        be += std::string{'\0', ch};
    }
    for (const auto& [order, text] : {std::pair{"little-endian", le}, std::pair{"big-endian", be}}) {
        write("wide.sums", text);
        // The refused list comes first, and the message about "list" after it shows that the run
        // goes on to the next one.
        const Result r = run({"hash", "-c", "wide.sums", "list"});
        EXPECT_EQ(r.status, 1) << order;
        // No result may appear, since not one entry of a refused list is checked.
        EXPECT_EQ(r.out, "") << order;
        EXPECT_EQ(r.err, std::string("quelvor hash: wide.sums: the list is UTF-16 text (") + order +
                             "), which hash does not read; save it as UTF-8\n"
                             "quelvor hash: list: no properly formatted checksum lines found\n");
        // On standard input there is no file name, so the message names the source in quotes.
        EXPECT_NE(run({"hash", "-c"}, text).err.find("'standard input': the list is UTF-16 text"), std::string::npos);
    }
}
