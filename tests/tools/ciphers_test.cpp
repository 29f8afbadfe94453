// enc and dec, gcm-enc and gcm-dec, wrap and unwrap, pc1 and deskey.
#include "tools/cli.hpp"

#include <quelvor.h>

#include <filesystem>

namespace {

using namespace qvcli;

// A cipher by the name that -a takes. key and block are byte counts, and block is also the IV's
// length. file takes the output path before the input path.
struct CipherCase {
    const char* name;
    std::size_t key;
    std::size_t block;
    int32_t (*file)(const char*, const char*, const unsigned char*, int32_t, uint32_t, const char*, const unsigned char*);
};

// Fits P##_File, which takes no key length because the cipher fixes it, to the signature of
// CipherCase::file by dropping the fourth argument. The lambda captures nothing, so it converts to
// a plain function pointer.
#define QV_FILE(P) \
    [](const char* o, const char* i, const unsigned char* k, int32_t, uint32_t e, const char* m, const unsigned char* v) { \
        return P##_File(o, i, k, e, m, v);                                                                           \
    }
// BLF_File has a key length parameter already and needs no wrapper. Its 13-byte key is no multiple
// of the 8-byte block.
const CipherCase kCiphers[] = {
    {"aes128", 16, 16, QV_FILE(AES128)}, {"aes192", 24, 16, QV_FILE(AES192)}, {"aes256", 32, 16, QV_FILE(AES256)},
    {"des", 8, 8, QV_FILE(DES)},         {"tdea", 24, 8, QV_FILE(TDEA)},      {"blowfish", 13, 8, BLF_File},
};
#undef QV_FILE

// Takes a by value, so the shared option lists stay unchanged and calls can be nested.
std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tool streams through Init and Update; its files are byte for byte those
// of the library's file functions, in every cipher and mode, for inputs that
// end anywhere in a block and span several of the tool's pieces.
TEST_F(Cli, EncDecWriteWhatTheFileFunctionsWrite) {
    for (const CipherCase& c : kCiphers) {
        const std::string key = noise(c.key, 1), iv = noise(c.block, 2);
        // Every mode and the lengths at the padding's edges with one cipher of
        // each block length; the others on a long input in a padded mode and
        // a stream mode.
        const bool all_modes = std::string(c.name) == "aes128" || std::string(c.name) == "des";
        for (const char* mode : {"ECB", "CBC", "CFB", "OFB", "CTR"}) {
            if (!all_modes && std::string(mode) != "CBC" && std::string(mode) != "CTR") continue;
            const bool ecb = std::string(mode) == "ECB";
            // The last length is 131072 + block + 3. With 16-byte blocks that is 131091 bytes,
            // 8193 blocks and 3 bytes over.
            for (std::size_t n : {std::size_t{0}, c.block, 65536 * 2 + c.block + 3}) {
                if (!all_modes && n <= c.block) continue;
                const std::string plain = noise(n, static_cast<std::uint32_t>(n) + 9);
                write("plain", plain);
                // The reference output: 1 selects encryption, and ECB gets a null IV. The ASSERT
                // keeps a failed library call from being read as a difference in the tool.
                ASSERT_EQ(c.file(dir.file("library").c_str(), dir.file("plain").c_str(),
                                 reinterpret_cast<const unsigned char*>(key.data()), static_cast<int32_t>(key.size()), 1,
                                 mode, ecb ? nullptr : reinterpret_cast<const unsigned char*>(iv.data())),
                          0);
                std::vector<std::string> opts = {"-a", c.name, "-m", mode, "-k", hex(key)};
                // The tool refuses -i with ecb (see EncDecArguments), so the option is added only
                // for modes with an IV.
                if (!ecb) opts = cat(opts, {"-i", hex(iv)});
                Result r = run(cat(cat({"enc"}, opts), {"plain", "tool"}));
                ASSERT_EQ(r.status, 0) << c.name << " " << mode << " " << n << ": " << r.err;
                // The comparison is inside EXPECT_TRUE because EXPECT_EQ would print both strings,
                // over 128 KiB each for the long input, on a mismatch.
                EXPECT_TRUE(read("tool") == read("library")) << c.name << " " << mode << " " << n;
                // Back, from a file and through standard input and output.
                r = run(cat(cat({"dec"}, opts), {"tool", "back"}));
                ASSERT_EQ(r.status, 0) << c.name << " " << mode << " " << n << ": " << r.err;
                EXPECT_TRUE(read("back") == plain) << c.name << " " << mode << " " << n;
                if (n > 65536) {
                    EXPECT_TRUE(run(cat(cat({"dec"}, opts), {"-", "-"}), read("tool")).out == plain) << c.name << " " << mode;
                }
            }
        }
    }
}

// Published answers: the tool pads, so a message of whole blocks gets one
// more block after the vector's.
TEST_F(Cli, EncKnownAnswers) {
    // plain is whole blocks, and cipher_prefix is what the output must begin with. For aes128 that
    // is 32 bytes of the 48 written. The tdea answer has 32 bytes for 24 of plaintext, so it
    // covers the padding block as well.
    const struct {
        const char* cipher;
        const char* mode;
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher_prefix;
    } kCases[] = {
        // SP 800-38A F.2.1.
        {"aes128", "cbc", "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090A0B0C0D0E0F",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        // NIST SP 800-20, the first variable-plaintext entry.
        {"des", "ecb", "0101010101010101", nullptr, "8000000000000000", "95f8a5e5dd31d900"},
        // Three keys in CBC (openssl des-ede3-cbc).
        {"tdea", "cbc", "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", "1234567890ABCDEF",
         "5468697320736f6d652073616d706520636f6e74656e742e",
         "5f1f1adc60d55420d5319f497fa21b3c2dc4e84d5b2f84f8a1c8e94315e5a88a"},
        // The CBC vector published with Blowfish.
        {"blowfish", "cbc", "0123456789ABCDEFF0E1D2C3B4A59687", "FEDCBA9876543210",
         "37363534333231204e6f77206973207468652074696d6520666f722000000000",
         "6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc"},
    };
    for (const auto& c : kCases) {
        write("p", unhex(c.plain));
        std::vector<std::string> args = {"enc", "-a", c.cipher, "-m", c.mode, "-k", c.key};
        if (c.iv) args = cat(args, {"-i", c.iv});
        const Result r = run(cat(args, {"p", "-"}));
        ASSERT_EQ(r.status, 0) << c.cipher << ": " << r.err;
        // The answers are in lower case, as hex must give them. The cut to the answer's length
        // drops a padding block that the answer leaves out.
        EXPECT_EQ(hex(r.out).substr(0, std::string(c.cipher_prefix).size()), c.cipher_prefix) << c.cipher;
    }
}

TEST_F(Cli, DecFailuresLeaveOutputAlone) {
    const std::string k(32, '0'), iv(32, '1');
    const std::vector<std::string> cbc = {"-a", "aes128", "-m", "cbc", "-k", k, "-i", iv};
    write("plain", noise(5000, 4));
    ASSERT_EQ(run(cat(cat({"enc"}, cbc), {"plain", "sealed"})).status, 0);
    std::string padding_broken = read("sealed");
    // A change in the last ciphertext block garbles the whole last plaintext block, where the
    // padding is, while the length stays a multiple of 16, so neither of the length checks can
    // notice it.
    padding_broken[padding_broken.size() - 1] ^= 0x7F;
    write("broken", padding_broken);
    // The 5000 bytes were padded to 5008, 313 blocks. 4999 is 312 * 16 + 7, so it fails the
    // whole-block check, while the 10 bytes of tiny get an error of their own.
    write("odd", read("sealed").substr(0, 4999));
    write("tiny", "0123456789");
    write("keep", "an existing file");
    const struct {
        const char* input;
        const char* err;
    } kCases[] = {
        {"broken", "quelvor dec: broken: the padding is wrong: another key, IV or mode, or a damaged file (DECRYPT_ERROR)"},
        {"odd", "quelvor dec: odd: not a whole number of 16-byte blocks, so not made by enc in cbc (BAD_LENGTH_ERROR)"},
        {"tiny", "quelvor dec: tiny: shorter than one block, so not made by enc in cbc (TOO_SHORT_ERROR)"},
    };
    // Each input is decrypted once over an existing file and once to a new name: a failure must
    // neither replace the first nor create the second.
    for (const auto& c : kCases) {
        const Result r = run(cat(cat({"dec"}, cbc), {c.input, "keep"}));
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err, std::string(c.err) + "\n");
        EXPECT_EQ(read("keep"), "an existing file") << c.input << ": a failed run replaced the output";
        ASSERT_EQ(run(cat(cat({"dec"}, cbc), {c.input, "new"})).status, 1);
        EXPECT_FALSE(exists("new")) << c.input;
    }
    // No temporary file is left behind either.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".quelvor-"), std::string::npos) << e.path();
    // A successful run replaces the file.
    ASSERT_EQ(run(cat(cat({"dec"}, cbc), {"sealed", "keep"})).status, 0);
    EXPECT_EQ(read("keep"), read("plain"));
}

// A file with several names (hard links) is written in place once the new
// contents are whole, as a shell redirect writes it: every name sees them, cut
// to their length. A run that fails leaves every name as it was.
TEST_F(Cli, AHardLinkedOutputIsWrittenInPlace) {
    const std::string k16(32, '0');
    write("plain", noise(5000, 31));
    write("target", noise(9000, 32));
    if (!qvtest::hard_link(dir.file("target"), dir.file("other"))) GTEST_SKIP() << "no hard links here";
    ASSERT_EQ(run({"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "plain", "plain.enc"}).status, 0);
    std::string broken = read("plain.enc");
    broken.back() ^= 0x55;
    write("broken.enc", broken);
    const std::string old = read("target");
    const std::vector<std::string> dec = {"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16};
    // Appends IN and then OUT to a copy of the options. OUT is thereby the last argument in each
    // entry of kCommands, which fresh.back() below depends on.
    auto to = [](std::vector<std::string> args, const std::string& in, const std::string& out) {
        args.push_back(in);
        args.push_back(out);
        return args;
    };
    // Counted with the inputs and both links in place, so that a temporary file left by a later
    // run raises the number.
    const std::size_t names = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(run(to(dec, "broken.enc", "target")).status, 1);
    EXPECT_EQ(read("other"), old);
    const std::vector<std::vector<std::string>> kCommands = {
        to(dec, "plain.enc", "target"),
        to({"gcm-enc", "-k", k16, "-i", "00"}, "plain", "target"),
        to({"pc1", "-k", "01"}, "plain", "target"),
        to({"deflate"}, "plain", "target"),
    };
    // The commands run in turn on the same target, which therefore shrinks and grows: dec cuts its
    // 9000 bytes to 5000, gcm-enc writes 5016 with the tag, and pc1 goes back to 5000. Without the
    // cut, old bytes would remain at the end.
    for (const auto& args : kCommands) {
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
        std::vector<std::string> fresh = args;
        // The same command into a new file gives the expected bytes. Keys and IVs are fixed, so
        // the two outputs can be compared.
        fresh.back() = "fresh";
        ASSERT_EQ(run(fresh).status, 0) << args[0];
        // The tool was never given the name other. If target were replaced by a renamed temporary
        // file, other would still hold the previous contents.
        EXPECT_EQ(read("other"), read("fresh")) << args[0];
        EXPECT_EQ(read("target"), read("fresh")) << args[0];
        std::remove(dir.file("fresh").c_str());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), names) << args[0];
    }
}

TEST_F(Cli, EncDecArguments) {
    write("in", "some data");
    const std::string k16(32, '0'), iv(32, '1');
    // Each entry gives the arguments, the exit status and a text from the error message. Status 2
    // is for a wrong command line, 1 for a failure in the work itself, such as the missing output
    // directory. 114 hex digits are 57 bytes, one more than Blowfish takes. ./in spells the
    // input's name another way, so comparing the two arguments as text would miss it.
    expect_refusals({
        {{"enc", "-m", "cbc", "-k", k16, "-i", iv, "in", "out"}, 2,
         "the cipher (-a aes128|aes192|aes256|des|tdea|blowfish) is missing"},
        {{"enc", "-a", "des", "-m", "ecb", "-k", k16, "in", "out"}, 2,
         "-k: the des key needs 8 bytes (16 hex digits), got 16"},
        {{"enc", "-a", "blowfish", "-m", "ecb", "-k", std::string(114, '0'), "in", "out"}, 2,
         "-k: the blowfish key needs 1 to 56 bytes, got 57"},
        {{"enc", "-a", "blowfish", "-m", "ecb", "-k", "", "in", "out"}, 2, "the blowfish key needs 1 to 56 bytes, got 0"},
        {{"enc", "-a", "des", "-m", "cbc", "-k", std::string(16, '0'), "-i", iv, "in", "out"}, 2,
         "-i: the cbc IV of des needs 8 bytes (16 hex digits), got 16"},
        {{"enc", "-a", "aes128", "-k", k16, "in", "out"}, 2, "the mode (-m ecb|cbc|cfb|ofb|ctr) is missing"},
        {{"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "in", "out"}, 2, "the IV (-i HEXIV) is missing: cbc needs one"},
        {{"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "-i", iv, "in", "out"}, 2, "-i: ecb takes no IV"},
        {{"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "in"}, 2, "expected IN and OUT"},
        {{"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "in", "./in"}, 2, "OUT is the file IN; choose another output"},
        {{"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "in", "no/such/dir/out"}, 1, "quelvor enc: no/such/dir/out: "},
    });
    EXPECT_EQ(read("in"), "some data");
    EXPECT_FALSE(exists("out"));
}

TEST_F(Cli, GcmKnownAnswersAndRoundTrips) {
    const auto vectors = section("gcm");
    // Pins the number of vectors, since an empty section would otherwise let the loop pass without
    // checking anything.
    ASSERT_EQ(vectors.size(), 3u);
    for (const auto& v : vectors) {
        const auto in = v.bytes("In"), aad = v.bytes("AAD"), want = v.bytes("Out");
        write("plain", std::string(in.begin(), in.end()));
        write("aad", std::string(aad.begin(), aad.end()));
        Result r = run({"gcm-enc", "-k", v.text("Key"), "-i", v.text("IV"), "-A", "aad", "plain", "sealed"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        // Out is the ciphertext with the 16-byte tag after it, the same layout that gcm-dec takes
        // as input.
        EXPECT_EQ(read("sealed"), std::string(want.begin(), want.end())) << v.where();
        r = run({"gcm-dec", "-k", v.text("Key"), "-i", v.text("IV"), "--aad", "aad", "sealed", "opened"});
        EXPECT_EQ(r.status, 0) << v.where() << ": " << r.err;
        EXPECT_EQ(read("opened"), std::string(in.begin(), in.end())) << v.where();
    }
    // Through standard input and output, a large file and an empty one.
    const std::string key(64, '7'), iv = "000102030405060708090a0b";
    // The key is 64 hex digits, 32 bytes, and the IV 12 bytes. The empty message seals to 16
    // bytes, the tag alone, and must still open.
    for (const std::string& data : {noise(300000, 5), std::string()}) {
        Result r = run({"gcm-enc", "-k", key, "-i", iv, "-", "-"}, data);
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
    ASSERT_EQ(run({"gcm-enc", "-k", key, "-i", iv, "-A", "aad", "plain", "sealed"}).status, 0);
    const std::string sealed = read("sealed");
    std::string flipped = sealed, tag_flipped = sealed;
    // sealed is 30 bytes, 14 of ciphertext and 16 of tag. Byte 3 is therefore in the ciphertext
    // and the last byte in the tag.
    flipped[3] ^= 0x01;
    tag_flipped.back() ^= 0x80;
    // Each entry differs from the sealing run in one thing, either an option or one bit of the
    // file, so what the tag depends on is tested piece by piece.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string file;
    } kChanges[] = {
        {"a ciphertext bit", {"-k", key, "-i", iv, "-A", "aad"}, flipped},
        {"a tag bit", {"-k", key, "-i", iv, "-A", "aad"}, tag_flipped},
        {"no AAD", {"-k", key, "-i", iv}, sealed},
        {"another IV", {"-k", key, "-i", "cafebabefacedbaddecaf889", "-A", "aad"}, sealed},
        {"another key", {"-k", std::string(32, 'b'), "-i", iv, "-A", "aad"}, sealed},
    };
    write("opened", "an existing file");
    for (const auto& c : kChanges) {
        write("damaged", c.file);
        const std::vector<std::string> args = cat(cat({"gcm-dec"}, c.args), {"damaged"});
        Result r = run(cat(args, {"opened"}));
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "quelvor gcm-dec: damaged: the tag does not match: another key, IV or AAD, or a changed file; "
                         "nothing was written (DECRYPT_ERROR)\n")
            << c.what;
        EXPECT_EQ(read("opened"), "an existing file") << c.what;
        // Bytes sent to standard output cannot be taken back, so an empty r.out shows that no
        // plaintext was released before the tag was checked.
        r = run(cat(args, {"-"}));
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST_F(Cli, GcmArguments) {
    write("in", "some data");
    // One byte less than a tag, so it cannot be a sealed file, not even of an empty message.
    write("short", std::string(15, 'x'));
    const std::string key(32, '0');
    // Faults in the options end with status 2. The missing AAD file and the input too short for a
    // tag come to light in the files and end with 1.
    expect_refusals({
        {{"gcm-enc", "-k", key, "in", "out"}, 2, "the IV (-i HEXIV) is missing"},
        {{"gcm-enc", "-k", key, "-i", "00", "in"}, 2, "expected IN and OUT"},
        {{"gcm-enc", "-k", std::string(40, '0'), "-i", "00", "in", "out"}, 2,
         "quelvor gcm-enc: -k: the AES-GCM key needs 16, 24 or 32 bytes, got 20"},
        {{"gcm-enc", "-k", key, "-i", "", "in", "out"}, 2, "quelvor gcm-enc: -i: the AES-GCM IV needs 1 byte or more"},
        {{"gcm-enc", "-k", key, "-i", "0", "in", "out"}, 2, "-i: an odd number of hex digits"},
        {{"gcm-enc", "-k", key, "-i", "00", "-A", "missing", "in", "out"}, 1,
         "quelvor gcm-enc: missing: No such file or directory (OPEN_ERROR)"},
        {{"gcm-enc", "-k", key, "-i", "00", "in", "in"}, 2, "OUT is the file IN"},
        {{"gcm-dec", "-k", key, "-i", "00", "short", "out"}, 1,
         "quelvor gcm-dec: short: too short for AES-GCM: it must end with the 16-byte tag"},
    });
    EXPECT_EQ(read("in"), "some data");
    EXPECT_FALSE(exists("out"));
}

// A regular file too large for one message is refused from its size at once
// (a sparse file: none of it is read), just past each command's limit.
TEST_F(Cli, GcmRefusesAFileTooLargeAtOnce) {
    const std::string key(32, '0');
    // The sealed form may have at most 0x7FFFFFFF bytes, 2147483647. For gcm-enc the 16-byte tag
    // must fit too, which leaves 2147483631 for the plaintext; the first size is one more. The
    // input of gcm-dec already holds the tag, so 0x80000000 is one more. 5 GiB needs more than 32
    // bits: cut to them it would be 1073741824 and seem to fit.
    const struct {
        const char* command;
        std::uintmax_t size;
        const char* err;
    } kCases[] = {
        {"gcm-enc", 0x7FFFFFFFu - 16 + 1, "quelvor gcm-enc: big: too large for one AES-GCM message (2147483632 bytes, "
                                          "more than 2147483631): 'quelvor seal' encrypts files of any size\n"},
        {"gcm-dec", 0x80000000u, "quelvor gcm-dec: big: too large for one AES-GCM message (2147483648 bytes, more "
                                 "than 2147483647): 'quelvor seal' encrypts files of any size\n"},
        {"gcm-enc", std::uintmax_t{5} << 30, "(5368709120 bytes, more than 2147483631)"},
    };
    for (const auto& c : kCases) {
        write("big", "");
        std::error_code ec;
        std::filesystem::resize_file(dir.file("big"), c.size, ec);
        if (ec) GTEST_SKIP() << "no sparse file of " << c.size << " bytes here: " << ec.message();
        const Result r = run({c.command, "-k", key, "-i", "00", "big", "out"});
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_FALSE(exists("out"));
    }
}

TEST_F(Cli, WrapAndUnwrap) {
    const auto vectors = section("wrap");
    ASSERT_EQ(vectors.size(), 4u);
    for (const auto& v : vectors) {
        const std::string alg = v.text("Alg");
        // A Triple DES wrap differs from run to run, as shown below, so its output cannot be
        // compared with a vector. Those records are checked by unwrapping alone.
        if (alg != "tdea") {
            const Result w = run({"wrap", "-a", alg, "-k", v.text("KEK"), v.text("Key")});
            EXPECT_EQ(w.status, 0) << v.where() << ": " << w.err;
            EXPECT_EQ(w.out, v.text("Wrapped") + "\n") << v.where();
            // The key data from standard input, off the command line.
            EXPECT_EQ(run({"wrap", "-a", alg, "-k", v.text("KEK")}, v.text("Key") + "\n").out, w.out) << v.where();
        }
        const Result u = run({"unwrap", "-a", alg, "-k", v.text("KEK"), v.text("Wrapped")});
        EXPECT_EQ(u.status, 0) << v.where() << ": " << u.err;
        EXPECT_EQ(u.out, v.text("Key") + "\n") << v.where();
    }
    // Triple DES: two wraps differ, and each unwraps to the key.
    const std::string kek(48, 'A'), key = "00112233445566778899AABBCCDDEEFF0011223344556677";
    const Result a = run({"wrap", "-a", "tdea", "-k", kek, key}), b = run({"wrap", "-a", "TDEA", "-k", kek, key});
    // A 24-byte key wraps to 40 bytes, with 8 of IV and 8 of checksum added: 80 hex digits and the
    // newline.
    ASSERT_EQ(a.out.size(), 81u) << a.err;
    EXPECT_NE(a.out, b.out);
    for (const Result* w : {&a, &b}) EXPECT_EQ(run({"unwrap", "-a", "tdea", "-k", kek, "-"}, w->out).out, key + "\n");

    const std::string kek16(32, '0'), key16(32, '1');
    // The last entry has a well-formed length, 24 bytes for a 16-byte key, so it gets past the
    // argument checks and fails in the integrity check, with status 1 instead of 2.
    expect_refusals({
        {{"wrap", "-k", kek16, key16}, 2, "the algorithm (-a aes128|aes192|aes256|tdea) is missing"},
        {{"wrap", "-a", "des", "-k", kek16, key16}, 2, "-a: unknown algorithm 'des'"},
        {{"wrap", "-a", "aes128", key16}, 2, "the key is missing"},
        {{"wrap", "-a", "aes128", "-K", "-"}, 2, "standard input cannot give both the KEK (-K -) and the key data"},
        {{"unwrap", "-a", "aes128", "-k", kek16, key16, key16}, 2, "expected at most one HEXDATA"},
        {{"wrap", "-a", "aes256", "-k", kek16, key16}, 2, "-k: the aes256 KEK needs 32 bytes (64 hex digits), got 16"},
        {{"wrap", "-a", "aes128", "-k", kek16, "0011"}, 2,
         "HEXDATA: the key data: aes128 needs 16 bytes or more, a multiple of 8, got 2"},
        {{"wrap", "-a", "aes128", "-k", kek16, "00112"}, 2, "HEXDATA: an odd number of hex digits"},
        {{"unwrap", "-a", "aes128", "-k", "000102030405060708090A0B0C0D0E0F",
          "1FA68B0A8112B447AEF34BD8FB5A7B829D3E862371D2CFE6"},
         1, "quelvor unwrap: the integrity check failed: another KEK, or the wrapped key was changed (DECRYPT_ERROR)"},
    });
    // The same two bytes as in the list above, now from standard input. They are then a fault of
    // the data and not of the command line: status 1, and no HEXDATA in the message.
    expect_refusals({{{"wrap", "-a", "aes128", "-k", kek16}, 1,
                      "quelvor wrap: the key data: aes128 needs 16 bytes or more, a multiple of 8, got 2"}},
                    "0011\n");
}

TEST_F(Cli, Pc1) {
    // RFC 6229: the first keystream bytes of the 40-bit key 0102030405.
    write("zero", std::string(16, '\0'));
    // PC1 XORs the data with its keystream, so 16 zero bytes come out as the keystream itself.
    Result r = run({"pc1", "-k", "0102030405", "zero", "ks"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hex(read("ks")), "b2396305f03dc027ccc3524a0a1118a8");
    // --key-text takes the characters as the key bytes, here 01 to 05, so the result must equal
    // that of the hex form.
    EXPECT_EQ(hex(run({"pc1", "--key-text", "\x01\x02\x03\x04\x05", "-", "-"}, std::string(16, '\0')).out),
              "b2396305f03dc027ccc3524a0a1118a8");
    const std::string plain = noise(100000, 7);
    write("plain", plain);
    ASSERT_EQ(run({"pc1", "-k", "00112233445566778899AABBCCDDEEFF", "plain", "c"}).status, 0);
    // Running the cipher again with the same key undoes it, as XOR does. The key's letters are in
    // lower case this time, which must make no difference.
    EXPECT_EQ(run({"pc1", "-k", "00112233445566778899aabbccddeeff", "-", "-"}, read("c")).out, plain);
    expect_refusals({
        {{"pc1", "plain", "out"}, 2, "the key is missing"},
        {{"pc1", "-k", "01", "plain"}, 2, "expected IN and OUT"},
        {{"pc1", "-k", "", "plain", "out"}, 2, "-k: the PC1 key needs 1 byte or more, got 0"},
        {{"pc1", "-k", "01", "plain", "plain"}, 2, "OUT is the file IN"},
    });
    EXPECT_EQ(read("plain"), plain);
}

TEST_F(Cli, DeskeyCheck) {
    // Status 1 is for a weak key and 2 for text that is not a key. Good keys are reported on
    // standard output and the others on standard error. A single key is called "key", while
    // several are numbered from 1. err need only be a part of the message.
    const struct {
        std::vector<std::string> keys;
        int status;
        const char* out;
        const char* err;
    } kCases[] = {
        {{"0123456789ABCDEF"}, 0, "key: ok\n", ""},
        {{"0123456789abcdef23456789abcdef01456789abcdef0123"}, 0, "key: ok\n", ""},
        {{"0101010101010101"}, 1, "", "quelvor deskey: key: a weak or semi-weak DES key (WEAK_KEY_ERROR)\n"},
        {{"0000000000000000"}, 1, "", "(WEAK_KEY_ERROR)"},  // parity is ignored
        {{"0123456789ABCDEF", "E0E0E0E0F1F1F1F1"}, 1, "key 1: ok\n", "quelvor deskey: key 2: a weak"},
        {{"0123456789ABCD"}, 2, "", "quelvor deskey: key: 16, 32 or 48 hex digits expected, got 14"},
        {{"0123456789ABCDEG"}, 2, "", "quelvor deskey: key: not hex digits"},
    };
    for (const auto& c : kCases) {
        const Result r = run(cat({"deskey", "check"}, c.keys));
        EXPECT_EQ(r.status, c.status) << c.keys[0];
        EXPECT_EQ(r.out, c.out) << c.keys[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // In the failing cases the last key is the one at fault, so it is the one that a message
        // might quote.
        EXPECT_EQ(r.err.find(c.keys.back()), std::string::npos) << "a key is never echoed: " << r.err;
    }
    // From standard input, a key a line.
    const Result r = run({"deskey", "check", "-"}, "0123456789ABCDEF\r\n0101010101010101\n");
    // The first line ends in CR LF and the second in LF. A carriage return counted as part of the
    // key would make it 17 characters and have it refused. One weak key is enough for status 1,
    // though the good one is still reported.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "key 1: ok\n");
    EXPECT_EQ(r.err, "quelvor deskey: key 2: a weak or semi-weak DES key (WEAK_KEY_ERROR)\n");
    expect_refusals({{{"deskey"}, 2, "expected 'check' and a key"},
                     {{"deskey", "check"}, 2, "the key (HEXKEY, or \"-\") is missing"},
                     {{"deskey", "fix", "0123456789ABCDEF"}, 2, "unknown action 'fix'"}});
}

}  // namespace
