// demo: the library at work on built-in sample data, a line a step. Each step
// is checked (against a published answer, or by a round trip); the exit
// status is 0 only when all of them are right.
#include "tool.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qvtool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSample = "The quick brown fox jumps over the lazy dog";

const unsigned char* bytes_of(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Keeps the tally for the whole run. The demo functions each report through step(), and finish()
// turns the count of failures into the exit status, so a failed step does not stop the later ones.
class Steps {
public:
    // One line: the verdict, the step, and what it did.
    void step(const char* name, bool ok, const std::string& what) {
        ++steps_;
        if (!ok) ++failed_;
        std::printf("  %-4s %-18s %s\n", ok ? "ok" : "FAIL", name, what.c_str());
        // Flushing after each line shows a step as soon as it ends, even when the output goes to a
        // pipe and would otherwise be held back.
        std::fflush(stdout);
    }
    int finish() const {
        if (failed_ == 0) std::printf("\nAll %d steps passed.\n", steps_);
        else std::printf("\n%d of %d steps FAILED.\n", failed_, steps_);
        return failed_ == 0 ? kExitOk : kExitFail;
    }

private:
    int steps_ = 0;
    int failed_ = 0;
};

// Up to 20 digits are shown whole; longer text keeps its first and last eight, so the SHA-256 of
// the sample is shown as d7a8fbb3...37c9e592. The checks compare the full text, never this form.
std::string shorten(const std::string& hex) { return hex.size() <= 20 ? hex : hex.substr(0, 8) + "..." + hex.substr(hex.size() - 8); }

// A file that cannot be opened gives false, and an empty one gives true with an empty string. The
// callers compare the size or the contents themselves.
bool read_file(const fs::path& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return static_cast<bool>(f) || f.eof();
}

bool write_file(const fs::path& p, const std::string& data) {
    std::ofstream f(p, std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

// The tests the library ran when it loaded, once more.
void demo_selftest(Steps& s) {
    const int32_t version = API_Version();
    const bool ok = API_PowerUpTests(0) == 0;
    // The version the library reports must equal the constant compiled into the tool, so a
    // mismatch fails the step even if the tests pass. The text splits off the last two digits: 123
    // would read 1.2.3.
    s.step("self-tests", ok && version == QUELVOR_VERSION_NUMBER,
           "library " + std::to_string(version / 100) + "." + std::to_string(version / 10 % 10) + "." +
               std::to_string(version % 10) + ": code integrity, 17 known-answer tests, generator health: " +
               (ok ? "passed" : "FAILED"));
}

void demo_hash(Steps& s) {
    char hex[65] = "";
    const std::string sample = kSample;
    SHA2_BytesHexHash(hex, bytes_of(sample), static_cast<int32_t>(sample.size()));
    // strcmp minds the case of the letters: this call gives lower-case digits, while the key wrap
    // and PBKDF2 steps compare with upper-case ones.
    const bool ok = std::strcmp(hex, "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592") == 0;
    s.step("SHA-256", ok, std::string("\"") + kSample + "\" -> " + shorten(hex));
}

// AES-256 in CBC through the library's file functions, with a fresh key and IV.
void demo_cbc(Steps& s, const fs::path& dir, const std::string& plain) {
    unsigned char key[32], iv[16];
    RNG_KeyBytes(key, sizeof key, nullptr, 0);
    RNG_NonceData(iv, sizeof iv);
    const std::string in = (dir / "sample.txt").string(), enc = (dir / "sample.enc").string(),
                      back = (dir / "sample.dec").string();
    int32_t rc = AES256_File(enc.c_str(), in.c_str(), key, 1, "CBC", iv);
    // Decryption runs only after a successful encryption, so rc keeps the first error for the
    // message below.
    if (rc == 0) rc = AES256_File(back.c_str(), enc.c_str(), key, 0, "CBC", iv);
    // The key is wiped as soon as the last call that needs it is done, whether or not that call
    // succeeded.
    wipe(key, sizeof key);
    std::string e, b;
    // Padding fills the last block, or adds a whole one when the text already ends on a block
    // boundary. The sample of 1911 bytes gives 1911 / 16 * 16 + 16 = 1920, and a text of 1904
    // bytes would give 1920 as well.
    const bool ok = rc == 0 && read_file(enc, e) && read_file(back, b) && b == plain && e.size() == plain.size() / 16 * 16 + 16;
    s.step("AES-256-CBC file", ok,
           rc != 0 ? "error: " + error_text(rc)
                   : "sample.txt (" + std::to_string(plain.size()) + " bytes) -> sample.enc (" +
                         std::to_string(e.size()) + ", padded) -> back, identical");
}

// AES-256-GCM: the ciphertext and its tag, then a changed byte refused.
void demo_gcm(Steps& s, const fs::path& dir, const std::string& plain) {
    // Both are drawn afresh for this one message, as GCM loses its protection when an IV is used
    // twice under the same key.
    unsigned char key[32], iv[12];
    RNG_KeyBytes(key, sizeof key, nullptr, 0);
    RNG_NonceData(iv, sizeof iv);
    const auto n = static_cast<int32_t>(plain.size());
    // The ciphertext is as long as the text and the 16-byte tag follows it, so the tag sits at out
    // + n and the sample's 1911 bytes become 1927.
    std::string sealed(plain.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    int32_t rc = GCM_Encrypt(out, n, out + n, 16, bytes_of(plain), n, key, 32, iv, 12, nullptr, 0, 0);
    const bool written = rc == 0 && write_file(dir / "sample.gcm", sealed);
    std::string back(plain.size(), '\0'), read;
    auto* b = reinterpret_cast<unsigned char*>(back.data());
    // The size must match before decrypting, since the tag is read from r + n and a shorter file
    // would put that past the end.
    if (written && read_file(dir / "sample.gcm", read) && read.size() == sealed.size()) {
        const auto* r = bytes_of(read);
        rc = GCM_Decrypt(b, n, r, n, key, 32, iv, 12, nullptr, 0, r + n, 16, 0);
    }
    // If the file could not be read back, rc is still 0 from the encryption. The comparison then
    // fails the step, because back holds only the zero bytes it was made with.
    const bool round_trip = written && rc == 0 && back == plain;
    // The middle byte belongs to the ciphertext for any text longer than 16 bytes: here it is byte
    // 963 of 1927, and the tag starts at 1911. Only the copy in memory changes, and only after
    // round_trip is settled, as the next call reuses the buffer of back.
    sealed[sealed.size() / 2] ^= 1;  // one bit of the ciphertext
    // The step asks for exactly -DECRYPT_ERROR, so a call that fails for some other reason does
    // not count as a refusal.
    const int32_t forged = GCM_Decrypt(b, n, out, n, key, 32, iv, 12, nullptr, 0, out + n, 16, 0);
    wipe(key, sizeof key);
    s.step("AES-256-GCM file", round_trip && forged == -DECRYPT_ERROR,
           "sample.txt -> sample.gcm (" + std::to_string(sealed.size()) +
               " bytes with the tag) -> back, identical; one changed bit: " +
               (forged == -DECRYPT_ERROR ? "refused" : "NOT refused"));
}

// RFC 3394, 4.6: 256 bits of key data under a 256-bit KEK.
void demo_wrap(Steps& s) {
    unsigned char kek[32], data[32], wrapped[40], back[32];
    CNV_BytesFromHexStr(kek, 32, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
    CNV_BytesFromHexStr(data, 32, "00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F");
    // Key wrap adds one 8-byte block for its integrity check, so 32 bytes of key data become 40.
    const int32_t n = CIPHER_KeyWrap(wrapped, 40, data, 32, kek, 32, CIPHER_OPT_AES256);
    // After a failed wrap there is nothing to unwrap: k takes the value of n and hex stays empty,
    // so the step fails without reading the unset buffers.
    const int32_t k = n == 40 ? CIPHER_KeyUnwrap(back, 32, wrapped, 40, kek, 32, CIPHER_OPT_AES256) : n;
    const std::string hex = n == 40 ? hex_of(wrapped, 40) : "";
    const bool ok = hex == "28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21" &&
                    k == 32 && std::memcmp(back, data, 32) == 0;
    s.step("key wrap", ok, "a 256-bit key under a 256-bit KEK (RFC 3394) -> " + shorten(hex) + ", unwrapped");
}

// RFC 6070: "password", salt "salt", 4096 iterations of HMAC-SHA-1.
void demo_kdf(Steps& s) {
    char hex[41] = "";
    // The salt is passed as hex, and 73616C74 is "salt" in ASCII. The 20 derived bytes make 40
    // digits, and the buffer has one more place for the closing NUL.
    const int32_t rc = PBE_Kdf2Hex(hex, 40, 20, "password", "73616C74", 4096, OPT_HASH_SHA1);
    const bool ok = rc == 0 && std::strcmp(hex, "4B007901B765489ABEAD49D926F721D065A429C1") == 0;
    s.step("PBKDF2", ok, "\"password\", salt \"salt\", 4096 x HMAC-SHA-1 (RFC 6070) -> " + shorten(hex));
}

// FIPS 140-2 on fresh output. A good generator fails now and then, as chance
// has it (about one sample in a thousand), so a failure is tried once more.
void demo_random(Steps& s) {
    int32_t rc = RNG_Test(nullptr);
    std::string note;
    // Only 1, a sample that failed the tests, earns a second try; any other nonzero result is
    // reported as an error at once. Two chance failures in a row come about once in a million
    // runs.
    if (rc == 1) {
        rc = RNG_Test(nullptr);
        note = " (on a second sample: the first failed, as about one in a thousand does)";
    }
    s.step("random numbers", rc == 0,
           std::string("FIPS 140-2 tests on 20000 fresh bits: ") + (rc == 0 ? "passed" : rc == 1 ? "FAILED" : "error") +
               note);
}

int run_demo(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    // A directory of our own for the sample files, removed at the end.
    unsigned char r[8];
    RNG_NonceData(r, sizeof r);
    std::error_code ec;
    // The eight random bytes give 16 hex digits, which keeps runs at the same time out of each
    // other's directory.
    const fs::path dir = fs::temp_directory_path(ec) / ("quelvor-demo-" + hex_of(r, sizeof r, true));
    // create_directory also returns false when the directory already exists. The demo therefore
    // never takes over one it did not make, which matters because remove_all deletes everything in
    // it at the end.
    if (ec || !fs::create_directory(dir, ec)) return fail(self, "cannot make a directory for the sample files");
    std::string plain;
    for (int i = 0; i < 40; ++i) plain += std::to_string(i + 1) + ". " + kSample + "\n";
    // If this fails, one failed step stands in for the two that need the file, and the steps that
    // work in memory still run.
    const bool sample_written = write_file(dir / "sample.txt", plain);

    std::printf("quelvor demo: the library at work on built-in samples\n\n");
    Steps s;
    demo_selftest(s);
    demo_hash(s);
    if (sample_written) {
        demo_cbc(s, dir, plain);
        demo_gcm(s, dir, plain);
    } else {
        s.step("files", false, "cannot write the sample file");
    }
    demo_wrap(s);
    demo_kdf(s);
    demo_random(s);
    // Every path past the creation of the directory comes through here, since the steps report
    // failures and do not return early. An error in the removal goes into ec and leaves the exit
    // status alone.
    fs::remove_all(dir, ec);
    return out_finish(self, s.finish());
}

}  // namespace

extern const Command demo_command{
    "demo", "", "Shows the library at work on built-in samples, a line a step.",
    "Runs the library's self-tests, hashes a sample (SHA-256), encrypts and\n"
    "decrypts a file with AES-256 in CBC mode and with AES-256-GCM (in a temporary\n"
    "directory, removed afterwards), wraps a key, derives a key with PBKDF2 and runs\n"
    "the statistical tests of the random generator. Each step is checked against\n"
    "its published answer or by a round trip; exit status 0 means all were right.\n",
    run_demo};

}  // namespace qvtool
