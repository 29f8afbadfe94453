// seal and open: round trips under a password and a key file, a sealed file
// written by the second reader of the format, every kind of change refused
// with its own message and no output, and the command line.
#include "tools/cli.hpp"

#include <quelvor.h>

#include <functional>

namespace {

using namespace qvcli;

// Bytes 0 to 68 are the fields and the header MAC, bytes 69 to 76 the checksum; the first sealed
// chunk starts at byte 77.
constexpr std::size_t kHeader = 77;
// 65536 bytes of data and a 16-byte tag, 65552 in the file. Chunk i of a file sealed by the tool
// starts at 77 + 65552 * i, the offsets the messages below quote.
constexpr std::size_t kChunk = 65536 + 16;  // a whole sealed chunk

// The header's checksum made right again after a field was changed, as a
// forger would.
std::string with_checksum(std::string s) {
    unsigned char d[32];
    // The checksum is the first 8 bytes of the SHA-256 of the 69 bytes before it. It takes no key,
    // so anyone can redo it; the header MAC stays as it was, and that is what the forged cases run
    // into.
    HASH_Bytes(d, 32, s.data(), 69, OPT_HASH_SHA256);
    s.replace(69, 8, reinterpret_cast<const char*>(d), 8);
    return s;
}

class Seal : public Cli {
protected:
    // The wrong secrets are near misses: pw2 has one letter more than pw, and key2 differs from
    // key in its last hex digit. The 64 digits of a key file give a key of 32 bytes.
    void SetUp() override {
        write("pw", "correct horse battery staple\n");
        write("pw2", "correct horse battery stapler\n");
        write("key", std::string(64, 'a') + "\n");
        write("key2", std::string(63, 'a') + "b\n");
    }
    std::vector<std::string> pw() { return {"-P", "pw"}; }
    // Seals `plain` with the options and returns the sealed bytes.
    std::string seal(const std::string& plain, std::vector<std::string> opts) {
        // The names "plain" and "sealed" are used again by each call, so a test that needs an
        // earlier sealed file must keep the returned bytes or write them under another name.
        write("plain", plain);
        std::vector<std::string> a = {"seal"};
        a.insert(a.end(), opts.begin(), opts.end());
        // 1000 is the lowest count the tool takes, which keeps the many password runs short. With
        // -K the option must be left out, since seal refuses a count for a key file. The secret's
        // option has to come first in opts, and opts must not be empty.
        if (opts[0] == "-P") a.insert(a.end(), {"-c", "1000"});
        a.insert(a.end(), {"plain", "sealed"});
        const Result r = run(a);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a string cannot do. After a failed run the test goes on with whatever "sealed"
        // holds.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        return read("sealed");
    }
};

// Every length around the chunk size comes back, under either secret, from
// files and through standard input and output; the sealed file has the
// length the format gives it.
TEST_F(Seal, RoundTrips) {
    for (const std::vector<std::string>& secret : {std::vector<std::string>{"-P", "pw"}, {"-K", "key"}}) {
        // No data gives no data chunk, 65535 to 65537 step over the first boundary, 3 * 65536 must
        // not gain an empty chunk after its last whole one, and 200000 ends in a short chunk.
        for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                    std::size_t{65537}, std::size_t{3 * 65536}, std::size_t{200000}}) {
            const std::string plain = noise(n, static_cast<std::uint32_t>(n) + 5);
            const std::string sealed = seal(plain, secret);
            // Rounded up: 65537 bytes make 2 chunks, 0 bytes none. Each chunk adds a 16-byte tag
            // and the end chunk 16 bytes more, so an empty input is sealed into 77 + 16 = 93
            // bytes.
            const std::size_t chunks = (n + 65535) / 65536;
            EXPECT_EQ(sealed.size(), kHeader + n + 16 * chunks + 16) << n;
            std::vector<std::string> a = {"open", secret[0], secret[1], "sealed", "back"};
            Result r = run(a);
            ASSERT_EQ(r.status, 0) << secret[0] << " " << n << ": " << r.err;
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary strings when
            // they differ.
            EXPECT_TRUE(read("back") == plain) << secret[0] << " " << n;
            if (n == 200000) {
                r = run({"open", secret[0], secret[1], "-", "-"}, sealed);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(r.out == plain);
                // What seal writes differs from run to run, so the piped file cannot be compared
                // with `sealed` and is opened again instead. No -c is given here, so the password
                // round uses the default count.
                r = run({"seal", secret[0], secret[1], "-", "piped"}, plain);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(run({"open", secret[0], secret[1], "piped", "-"}).out == plain);
            }
        }
    }
    // Each file gets a salt and a nonce prefix of its own.
    const std::string a = seal("same", pw()), b = seal("same", pw());
    // The 23 bytes from 14 to 36 hold the salt and the nonce prefix, between the count and the
    // header MAC.
    EXPECT_NE(a.substr(14, 23), b.substr(14, 23));
    EXPECT_NE(a.substr(kHeader), b.substr(kHeader));
    // The header records what was chosen.
    EXPECT_EQ(a.substr(0, 10), std::string("QVSEAL\x01\x01\x01\x10", 10));
    // The count is stored with its high byte first: 0x000003E8 is the 1000 that seal() passes. The
    // length is given to std::string because the literal starts with a zero byte, where it would
    // otherwise end.
    EXPECT_EQ(a.substr(10, 4), std::string("\x00\x00\x03\xE8", 4));
    const std::string k = seal("same", {"-K", "key"});
    // From byte 8: key source 2 for a key file, chunk shift 16 (2^16 = 65536 bytes), and a count
    // of 0, as no password is stretched.
    EXPECT_EQ(k.substr(8, 6), std::string("\x02\x10\x00\x00\x00\x00", 6));
}

// Without -c a password takes 600000 iterations.
TEST_F(Seal, DefaultCount) {
    write("plain", "x");
    ASSERT_EQ(run({"seal", "-P", "pw", "plain", "sealed"}).status, 0);
    // 0x000927C0 is 600000. The open below is given no count: it takes it from the header.
    EXPECT_EQ(read("sealed").substr(10, 4), std::string("\x00\x09\x27\xC0", 4));
    EXPECT_EQ(run({"open", "-P", "pw", "sealed", "-"}).out, "x");
}

// A file sealed by the second reader of the format (tests/data/tools/
// sealed_file.py, with chunks of 1 KiB: two whole, one short) opens.
TEST_F(Seal, OpensWhatAnotherWriterSealed) {
    // These chunks are smaller than the tool's own, so the files open only if the reader goes by
    // the header's chunk size and not by 65536.
    for (const auto& rec : section("seal")) {
        const auto sealed = rec.bytes("Sealed");
        write("sealed", std::string(sealed.begin(), sealed.end()));
        const auto secret = rec.bytes("Secret");
        write("secret", std::string(secret.begin(), secret.end()));
        // The record's Kind is passed on as the option itself, so one loop serves both kinds of
        // secret.
        const Result r = run({"open", rec.text("Kind"), "secret", "sealed", "-"});
        EXPECT_EQ(r.status, 0) << rec.where() << ": " << r.err;
        const auto plain = rec.bytes("Plain");
        EXPECT_TRUE(r.out == std::string(plain.begin(), plain.end())) << rec.where();
    }
}

// One row of the table in ChangesAreRefused: `what` names the case when it fails, `change` gets
// the good file and returns a changed copy, and `err` is the text that must follow "quelvor open:
// ". As it is searched for, it may stop before the message's end.
struct Change {
    const char* what;
    std::function<std::string(const std::string&)> change;
    const char* err;
};

// Every change to a sealed file is refused with a message that says what
// happened, and nothing is written, not even an empty file.
TEST_F(Seal, ChangesAreRefused) {
    // Three whole chunks and a short one: 77 + 3 * 65552 + 3408 + 16 bytes.
    const std::string good = seal(noise(200000, 3u), pw());
    // The offsets and the byte numbers in the messages below rest on this size, 200157 bytes, so
    // the test stops here if it differs. The short chunk holds 200000 - 196608 = 3392 bytes and
    // its tag, 3408 together.
    ASSERT_EQ(good.size(), kHeader + 3 * kChunk + 3408 + 16);
    const std::size_t end = good.size() - 16;  // the end chunk
    // Flips one bit and leaves the checksum alone. In the header this ends at the checksum, even
    // where the new value would be unknown, as with cipher 0; only the magic and the version are
    // judged before it.
    auto flip = [](std::size_t at) {
        return [at](std::string s) {
            s[at] = static_cast<char>(s[at] ^ 0x01);
            return s;
        };
    };
    // Sets a byte and makes the checksum right again, so the header gets past it to the checks
    // behind: first the range of each field, then the header MAC.
    auto forged = [](std::size_t at, char value) {
        return [at, value](std::string s) {
            s[at] = value;
            return with_checksum(s);
        };
    };
    // For bytes whose value must change whatever it was: salt and nonce prefix are new in each
    // file, and a fixed value could happen to be there already. On the count, flip at 13 turns
    // 1000 into 1001, still in range, so the MAC has to catch it.
    auto forged_flip = [](std::size_t at) {
        return [at](std::string s) {
            s[at] = static_cast<char>(s[at] ^ 0x01);
            return with_checksum(s);
        };
    };
    // Copies whole sealed chunk i, for i from 0 to 2. The short chunk and the end chunk stay
    // together in `tail`, so the cases can put the pieces together in another order.
    auto chunk = [&](int i) { return good.substr(kHeader + kChunk * static_cast<std::size_t>(i), kChunk); };
    const std::string head = good.substr(0, kHeader), tail = good.substr(kHeader + 3 * kChunk);
    // The rows follow the file from the magic to the bytes after its end. A chunk that is
    // authentic but in the wrong place gets a message of its own: with chunk 1 repeated, the third
    // place, at 77 + 2 * 65552 = 131181, holds chunk 1 again. Without the short chunk, the end
    // chunk comes after 3 chunks but closes 4.
    const std::vector<Change> kChanges = {
        {"magic", flip(0), "sealed: not a sealed file (it does not start with \"QVSEAL\")"},
        {"version", [](std::string s) { s[6] = 2; return s; },
         "sealed: sealed in format version 2, which this quelvor does not know"},
        {"cipher", flip(7), "sealed: the header is damaged (its checksum does not match)"},
        {"key source", flip(8), "sealed: the header is damaged"},
        {"chunk shift", flip(9), "sealed: the header is damaged"},
        {"count", flip(12), "sealed: the header is damaged"},
        {"salt", flip(20), "sealed: the header is damaged"},
        {"nonce prefix", flip(33), "sealed: the header is damaged"},
        {"header MAC", flip(40), "sealed: the header is damaged"},
        {"checksum", flip(76), "sealed: the header is damaged"},
        {"forged cipher", forged(7, 2), "sealed: the header gives an unknown cipher (2)"},
        {"forged key source", forged(8, 3), "sealed: the header gives an unknown kind of key (3)"},
        {"forged key file", forged(8, 2), "sealed: the header gives an iteration count for a key file (1000)"},
        {"forged key file without a count",
         [](std::string s) { s[8] = 2; s.replace(10, 4, std::string(4, '\0')); return with_checksum(s); },
         "sealed: sealed under a key file: open it with -K FILE"},
        {"forged chunk shift", forged(9, 25), "sealed: the header gives a chunk size out of range (2^25)"},
        {"forged count of 0", [](std::string s) { s.replace(10, 4, std::string(4, '\0')); return with_checksum(s); },
         "sealed: the header gives an iteration count out of range (0)"},
        {"forged count", forged_flip(13), "sealed: the password is wrong, or the header was forged; nothing was written"},
        {"forged salt", forged_flip(14), "sealed: the password is wrong, or the header was forged"},
        {"forged chunk size", forged(9, 15), "sealed: the password is wrong, or the header was forged"},
        {"forged nonce prefix", forged_flip(36), "sealed: the password is wrong, or the header was forged"},
        {"cut in the header", [&](const std::string& s) { return s.substr(0, 50); },
         "sealed: cut short inside its header (50 of 77 bytes)"},
        {"empty", [](const std::string&) { return std::string(); }, "sealed: not a sealed file"},
        {"first chunk changed", flip(kHeader + 5),
         "sealed: chunk 0 (at byte 77) does not authenticate: the file was changed or damaged there; nothing was "
         "written"},
        {"tag of a chunk changed", flip(kHeader + 2 * kChunk - 1), "sealed: chunk 1 (at byte 65629) does not authenticate"},
        {"short chunk changed", flip(kHeader + 3 * kChunk + 7),
         "sealed: chunk 3 (at byte 196733) does not authenticate: the file was changed or damaged there (or cut short)"},
        {"end chunk changed", flip(end + 3), "sealed: the end chunk (at byte 200141) does not authenticate"},
        {"chunks swapped", [&](const std::string&) { return head + chunk(1) + chunk(0) + chunk(2) + tail; },
         "sealed: chunk 0 (at byte 77) is chunk 1: chunks before it are missing or out of order"},
        {"chunk dropped", [&](const std::string&) { return head + chunk(0) + chunk(2) + tail; },
         "sealed: chunk 1 (at byte 65629) is chunk 2: chunks before it are missing or out of order"},
        {"chunk repeated", [&](const std::string&) { return head + chunk(0) + chunk(1) + chunk(1) + chunk(2) + tail; },
         "sealed: chunk 2 (at byte 131181) is chunk 1 once more: a chunk was repeated or moved"},
        {"end chunk removed", [&](const std::string& s) { return s.substr(0, end); },
         "sealed: the file ends early at byte 200141, without its end chunk: its end was cut off"},
        {"cut inside the end chunk", [&](const std::string& s) { return s.substr(0, end + 9); },
         "sealed: the file ends early at byte 200150, inside its end chunk"},
        {"last chunks removed", [&](const std::string& s) { return s.substr(0, kHeader + 3 * kChunk); },
         "sealed: the file ends early at byte 196733, without its end chunk"},
        {"last data chunk removed", [&](const std::string& s) { return s.substr(0, kHeader + 3 * kChunk) + s.substr(end); },
         "sealed: the end chunk (at byte 196733) closes 4 chunks, not 3: chunks before it were removed"},
        {"cut inside a chunk", [&](const std::string& s) { return s.substr(0, kHeader + kChunk + 1000); },
         "sealed: chunk 1 (at byte 65629) does not authenticate: the file was changed or damaged there (or cut short)"},
        {"bytes appended", [](const std::string& s) { return s + "xyz"; },
         "sealed: data follows the end of the sealed data (3 bytes), at byte 200157: bytes were added to the file"},
        {"a file appended", [](const std::string& s) { return s + s; },
         "sealed: data follows the end of the sealed data (200157 bytes), at byte 200157"},
    };
    // Two outputs are tried for each change: "out" exists and must keep its contents, "new" does
    // not exist and must not appear.
    write("out", "what was there before");
    for (const Change& c : kChanges) {
        // Each case starts from the good file again, so changes do not add up.
        write("sealed", c.change(good));
        Result r = run({"open", "-P", "pw", "sealed", "out"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find("quelvor open: " + std::string(c.err)), std::string::npos)
            << c.what << ": expected \"" << c.err << "\" in: " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_TRUE(read("out") == "what was there before") << c.what;
        r = run({"open", "-P", "pw", "sealed", "new"});
        EXPECT_FALSE(exists("new")) << c.what;
    }
    // Wrong secrets.
    const std::string keyed = seal("x", {"-K", "key"});
    write("keyed", keyed);
    // The seal() call above left the file sealed under the key in "sealed", so the good one is put
    // back; the keyed one lives on as "keyed".
    write("sealed", good);
    // The first two rows give a wrong secret of the right kind, which the header MAC shows. The
    // last two give the wrong kind, which the key source in the header shows, so the message can
    // name the option to use.
    expect_refusals({
        {{"open", "-P", "pw2", "sealed", "new"}, 1,
         "quelvor open: sealed: the password is wrong, or the header was forged; nothing was written"},
        {{"open", "-K", "key2", "keyed", "new"}, 1,
         "quelvor open: keyed: the key is wrong (not the one it was sealed under), or the header was forged"},
        {{"open", "-K", "key", "sealed", "new"}, 1, "quelvor open: sealed: sealed under a password: open it with -p or -P FILE"},
        {{"open", "-P", "pw", "keyed", "new"}, 1, "quelvor open: keyed: sealed under a key file: open it with -K FILE"},
    });
    EXPECT_FALSE(exists("new"));
}

// On standard output the chunks before a bad one have gone out: exactly those,
// and the message says how many bytes they hold.
TEST_F(Seal, StandardOutputKeepsTheAuthenticPart) {
    const std::string plain = noise(200000, 8u);
    std::string sealed = seal(plain, {"-K", "key"});
    // Byte 10 of chunk 2, the third: chunks 0 and 1 are untouched, and their 2 * 65536 = 131072
    // bytes are what must come out.
    sealed[kHeader + 2 * kChunk + 10] ^= 0x40;
    const Result r = run({"open", "-K", "key", "-", "-"}, sealed);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == plain.substr(0, 2 * 65536)) << r.out.size();
    EXPECT_NE(r.err.find("chunk 2 (at byte 131181) does not authenticate: the file was changed or damaged there; "
                         "the 131072 bytes written before it to standard output are authentic, the rest is missing"),
              std::string::npos)
        << r.err;
}

TEST_F(Seal, CommandLine) {
    write("plain", "data");
    // An empty first line is an empty password; "short" holds four hex digits, a key of 2 bytes.
    write("empty", "\n");
    write("short", "0011\n");
    // Status 2 stands for a mistake in the command line or a key of the wrong length, 1 for a file
    // that cannot be opened or an empty password. "./plain" shows that IN and OUT are compared as
    // files and not as text.
    expect_refusals({
        {{"seal", "plain", "out"}, 2, "quelvor seal: give the password (-p or -P FILE) or the key (-K FILE)"},
        {{"seal", "-P", "pw", "-K", "key", "plain", "out"}, 2, "give one of -p, -P and -K"},
        {{"seal", "-P", "pw", "plain"}, 2, "expected IN and OUT"},
        {{"seal", "-P", "pw", "plain", "./plain"}, 2, "OUT is the file IN"},
        {{"seal", "-P", "-", "-", "out"}, 2, "standard input cannot give both the password (-P -) and IN"},
        {{"seal", "-K", "key", "-c", "5000", "plain", "out"}, 2, "-c: a key file needs no iteration count"},
        {{"seal", "-P", "pw", "-c", "999", "plain", "out"}, 2, "-c: must be at least 1000"},
        {{"seal", "-P", "empty", "plain", "out"}, 1, "quelvor seal: empty: the password is empty; nothing was done"},
        {{"seal", "-P", "-", "plain", "out"}, 1, "quelvor seal: standard input: the password is empty"},
        {{"seal", "-K", "short", "plain", "out"}, 2, "short: the key needs 16 to 64 bytes, got 2"},
        {{"seal", "-P", "missing", "plain", "out"}, 1, "quelvor seal: missing: No such file or directory (OPEN_ERROR)"},
        {{"seal", "-P", "pw", "missing", "out"}, 1, "quelvor seal: missing: No such file or directory (OPEN_ERROR)"},
        {{"open", "-P", "pw", "-c", "1000", "plain", "out"}, 2, "unknown option -c"},
    });
    EXPECT_FALSE(exists("out"));
    // The password is the first line of its file; -P - reads it from standard input.
    ASSERT_EQ(run({"seal", "-P", "-", "-c", "1000", "plain", "sealed"}, "correct horse battery staple\r\nmore\n").status, 0);
    EXPECT_EQ(run({"open", "-P", "pw", "sealed", "-"}).out, "data");
}

}  // namespace
