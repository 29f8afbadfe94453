// demo: the tool's features on built-in sample data with published answers.
// Every line is a check; the exit status is 0 only when all of them match.
#include "tool.hpp"

#include <cstring>

namespace qvtool {

namespace {

constexpr const char* kSample = "The quick brown fox jumps over the lazy dog";

const unsigned char* bytes_of(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

class Checker {
public:
    void section(const char* title) { std::printf("\n%s\n", title); }

    // One line: the verdict, what was checked and what came out.
    void check(const std::string& label, bool ok, const std::string& got, const std::string& want) {
        ++checks_;
        if (!ok) ++failures_;
        std::printf("  %-4s  %-26s  %s\n", ok ? "ok" : "FAIL", label.c_str(), got.c_str());
        if (!ok) std::printf("        %-26s  %s\n", "expected", want.c_str());
    }

    void expect(const std::string& label, const std::string& got, const std::string& want) {
        check(label, got == want, got, want);
    }

    // The value of a call that returned `rc`: its result, or the error's text.
    void expect(const std::string& label, int32_t rc, const std::string& got, const std::string& want) {
        expect(label, rc == SUCCESS_NO_ERROR ? got : "error: " + error_text(rc), want);
    }

    int finish() const {
        if (failures_ == 0) std::printf("\nAll %d checks passed.\n", checks_);
        else std::printf("\n%d of %d checks FAILED.\n", failures_, checks_);
        return failures_ == 0 ? kExitOk : kExitFail;
    }

private:
    int checks_ = 0;
    int failures_ = 0;
};

void demo_library(Checker& c) {
    c.section("Library");
    c.expect("text of error 33", error_text(BAD_KEY_LEN_ERROR), "Invalid key length (BAD_KEY_LEN_ERROR)");
    c.expect("version number", std::to_string(API_Version()), "440");
    c.expect("power-up self-tests", API_PowerUpTests(0) == 0 ? "passed" : "failed", "passed");
}

void demo_text_forms(Checker& c) {
    c.section("Hex and Base64");
    std::string text, why;
    std::vector<unsigned char> back;
    int32_t rc = encode_hex(bytes_of("abc"), 3, text);
    c.expect("hex \"abc\"", rc, text, "616263");
    const std::string spaced = "61:62 63";
    rc = decode_hex(bytes_of(spaced), spaced.size(), back, why);
    c.expect("unhex \"61:62 63\"", rc, quoted(std::string(back.begin(), back.end())), quoted("abc"));

    for (const char* s : {"abc", "ab", "a"}) {
        rc = encode_b64(bytes_of(s), std::strlen(s), text);
        c.expect(std::string("b64 ") + quoted(s), rc, text,
                 std::strlen(s) == 3 ? "YWJj" : std::strlen(s) == 2 ? "YWI=" : "YQ==");
    }
    const std::string sample = kSample;
    rc = encode_b64(bytes_of(sample), sample.size(), text);
    c.expect("b64 of the sample", rc, text, "VGhlIHF1aWNrIGJyb3duIGZveCBqdW1wcyBvdmVyIHRoZSBsYXp5IGRvZw==");
    if (rc == SUCCESS_NO_ERROR) rc = decode_b64(bytes_of(text), text.size(), back, why);
    c.expect("unb64 of that", rc, quoted(std::string(back.begin(), back.end())), quoted(sample));

    // Every byte value there and back.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    rc = encode_hex(all.data(), all.size(), text);
    if (rc == SUCCESS_NO_ERROR) rc = decode_hex(bytes_of(text), text.size(), back, why);
    c.expect("hex round trip 00..FF", rc, back == all ? "256 bytes back" : "different bytes",
             "256 bytes back");
    rc = encode_b64(all.data(), all.size(), text);
    if (rc == SUCCESS_NO_ERROR) rc = decode_b64(bytes_of(text), text.size(), back, why);
    c.expect("b64 round trip 00..FF", rc, back == all ? "256 bytes back" : "different bytes",
             "256 bytes back");
}

std::string crc_text(const std::string& s) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x",
                  static_cast<uint32_t>(CRC_Bytes(bytes_of(s), static_cast<int32_t>(s.size()), 0)));
    return buf;
}

void demo_crc(Checker& c) {
    c.section("CRC-32");
    c.expect("crc \"123456789\"", crc_text("123456789"), "cbf43926");
    c.expect("crc of the sample", crc_text(kSample), "414fa339");
}

void demo_digests(Checker& c) {
    c.section("Digests");
    static const struct {
        const char* alg;
        const char* digest;
    } kAbc[] = {
        // FIPS 180-2 appendices, RFC 1321 and RFC 1319 test suites, the RIPEMD-160 page.
        {"sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha224", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha384", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
                   "1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"sha512", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                   "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"md5", "900150983cd24fb0d6963f7d28e17f72"},
        {"md2", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"rmd160", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    };
    std::string digest;
    for (const auto& v : kAbc) {
        const HashAlg& alg = *find_hash(v.alg);
        const int32_t rc = hash_hex(alg, bytes_of("abc"), 3, digest);
        c.expect(std::string(alg.title) + " \"abc\"", rc, digest, v.digest);
    }
    const std::string sample = kSample;
    int32_t rc = hash_hex(*find_hash("sha256"), bytes_of(sample), sample.size(), digest);
    c.expect("SHA-256 of the sample", rc, digest,
             "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592");
    const std::string million(1000000, 'a');
    rc = hash_hex(*find_hash("sha256"), bytes_of(million), million.size(), digest);
    c.expect("SHA-256 a million \"a\"", rc, digest,
             "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void demo_macs(Checker& c) {
    c.section("HMAC, key \"Jefe\", \"what do ya want for nothing?\"");
    static const struct {
        const char* alg;
        const char* mac;
    } kJefe[] = {
        // RFC 4231 test case 2 and RFC 2202 test cases 2.
        {"sha256", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"sha1", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"md5", "750c783e6ab0b503eaa86e310a5db738"},
    };
    const std::string key = "Jefe", data = "what do ya want for nothing?";
    std::string mac;
    for (const auto& v : kJefe) {
        const HashAlg& alg = *find_hash(v.alg);
        const int32_t rc = hmac_hex(alg, bytes_of(data), data.size(), bytes_of(key), key.size(), mac);
        c.expect(std::string("HMAC-") + alg.title, rc, mac, v.mac);
    }
}

void demo_kdf(Checker& c) {
    c.section("PBKDF2 with HMAC-SHA-1 (RFC 6070)");
    static const struct {
        const char* password;
        const char* salt_hex;
        int32_t count;
        int32_t bytes;
        const char* key;
    } kVectors[] = {
        {"password", "73616C74", 1, 20, "0C60C80F961F0E71F3A9B524AF6012062FE037A6"},
        {"password", "73616C74", 2, 20, "EA6C014DC72D6F8CCD1ED92ACE1D41F0D8DE8957"},
        {"password", "73616C74", 4096, 20, "4B007901B765489ABEAD49D926F721D065A429C1"},
        {"passwordPASSWORDpassword",
         "73616C7453414C5473616C7453414C5473616C7453414C5473616C7453414C5473616C74", 4096, 25,
         "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038"},
    };
    std::string key;
    for (const auto& v : kVectors) {
        const int32_t rc = kdf_hex(*find_hash("sha1"), v.bytes, v.password, v.salt_hex, v.count, key);
        c.expect("c=" + std::to_string(v.count) + ", " + std::to_string(v.bytes) + " bytes", rc, key,
                 v.key);
    }
}

void demo_compression(Checker& c) {
    c.section("Compression (the deflate/inflate container, in memory)");
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string(kSample) + "\n";
    std::vector<unsigned char> packed, back;
    std::string why;
    int32_t rc = pack_compressed(bytes_of(text), text.size(), packed);
    const std::string limit = std::to_string(text.size() / 10);
    c.check("deflate " + std::to_string(text.size()) + " bytes",
            rc == SUCCESS_NO_ERROR && packed.size() < text.size() / 10,
            rc == SUCCESS_NO_ERROR ? std::to_string(packed.size()) + " bytes" : "error: " + error_text(rc),
            "fewer than " + limit + " bytes");
    if (rc == SUCCESS_NO_ERROR) rc = unpack_compressed(packed.data(), packed.size(), back, why);
    c.expect("inflate that", rc, back == std::vector<unsigned char>(text.begin(), text.end())
                                     ? "the same " + std::to_string(back.size()) + " bytes"
                                     : "different bytes",
             "the same " + std::to_string(text.size()) + " bytes");
    // A damaged copy must be refused, not inflated to something else.
    if (packed.size() > 20) packed[packed.size() / 2] ^= 0x55;
    rc = unpack_compressed(packed.data(), packed.size(), back, why);
    c.expect("inflate a damaged copy", rc == SUCCESS_NO_ERROR ? "accepted" : "refused", "refused");
}

// A hex-mode cipher call as the demo shows it: the result, or the error.
std::string cipher_hex(int32_t (*hex_mode)(char*, const char*, const char*, uint32_t, const char*, const char*),
                       const char* in, const char* key, const char* mode, const char* iv, int32_t& rc) {
    std::string out(std::strlen(in) + 1, '\0');
    rc = hex_mode(out.data(), in, key, 1, mode, iv);
    out.resize(std::strlen(out.c_str()));
    return out;
}

void demo_ciphers(Checker& c) {
    c.section("DES, Triple DES, Blowfish and PC1");
    int32_t rc = 0;
    // NIST SP 800-20, the first variable-plaintext entry.
    std::string got = cipher_hex(DES_HexMode, "8000000000000000", "0101010101010101", "ECB", nullptr, rc);
    c.expect("DES, SP 800-20", rc, got, "95F8A5E5DD31D900");
    rc = DES_CheckKeyHex("0101010101010101");
    c.expect("DES key 0101010101010101", rc == WEAK_KEY_ERROR ? "weak" : "not weak", "weak");
    // Three keys in CBC; the answer computed with OpenSSL's des-ede3-cbc.
    got = cipher_hex(TDEA_HexMode, "5468697320736F6D652073616D706520636F6E74656E742E0808080808080808",
                     "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", "CBC", "1234567890ABCDEF", rc);
    c.expect("Triple DES, CBC", rc, got, "5F1F1ADC60D55420D5319F497FA21B3C2DC4E84D5B2F84F8A1C8E94315E5A88A");
    // The CBC vector published with Blowfish.
    got = cipher_hex(BLF_HexMode, "37363534333231204E6F77206973207468652074696D6520666F722000000000",
                     "0123456789ABCDEFF0E1D2C3B4A59687", "CBC", "FEDCBA9876543210", rc);
    c.expect("Blowfish, CBC", rc, got, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    // RFC 6229, the 40-bit key: the first keystream bytes.
    char ks[33];
    rc = PC1_Hex(ks, 32, "00000000000000000000000000000000", "0102030405");
    c.expect("PC1, RFC 6229", rc, rc == SUCCESS_NO_ERROR ? ks : "", "B2396305F03DC027CCC3524A0A1118A8");
}

void demo_authenticated(Checker& c) {
    c.section("CMAC, key wrap and AES-GCM");
    std::string hex;
    // SP 800-38B Appendix D.1: the empty message under the AES-128 key.
    char mac[33];
    int32_t n = MAC_HexFromHex(mac, 32, "", "2B7E151628AED2A6ABF7158809CF4F3C", OPT_CMAC_AES128);
    c.expect("CMAC-AES-128, empty", n < 0 ? -n : 0, n < 0 ? "" : mac, "bb1d6929e95937287fa37d129b756746");
    // RFC 3394 section 4.1, there and back.
    const unsigned char kek[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const unsigned char key[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    unsigned char wrapped[24], unwrapped[16];
    n = CIPHER_KeyWrap(wrapped, 24, key, 16, kek, 16, 0x20);
    int32_t rc = n < 0 ? -n : encode_hex(wrapped, 24, hex);
    c.expect("AES key wrap, RFC 3394", rc, hex, "1FA68B0A8112B447AEF34BD8FB5A7B829D3E862371D2CFE5");
    n = CIPHER_KeyUnwrap(unwrapped, 16, wrapped, 24, kek, 16, 0x20);
    rc = n < 0 ? -n : encode_hex(unwrapped, 16, hex);
    c.expect("unwrapped again", rc, hex, "00112233445566778899AABBCCDDEEFF");
    // GCM Test Case 2: one zero block under the zero key and IV.
    const unsigned char zero[16] = {};
    unsigned char sealed[16], tag[16], opened[16];
    rc = -GCM_Encrypt(sealed, 16, tag, 16, zero, 16, zero, 16, zero, 12, nullptr, 0, 0);
    if (rc == SUCCESS_NO_ERROR) rc = encode_hex(sealed, 16, hex);
    std::string tag_hex;
    if (rc == SUCCESS_NO_ERROR) rc = encode_hex(tag, 16, tag_hex);
    c.expect("AES-GCM, Test Case 2", rc, hex + " " + tag_hex,
             "0388DACE60B6A392F328C2B971B2FE78 AB6E47D42CEC13BDF53A67B21257BDDF");
    tag[15] ^= 1;
    std::memset(opened, 0xEE, sizeof opened);
    rc = GCM_Decrypt(opened, 16, sealed, 16, zero, 16, zero, 12, nullptr, 0, tag, 16, 0);
    c.expect("one tag bit changed", rc == -DECRYPT_ERROR && opened[0] == 0xEE ? "refused, nothing written" : "accepted",
             "refused, nothing written");
}

void demo_wipe(Checker& c) {
    c.section("Wipe");
    unsigned char secret[32];
    std::memset(secret, 0xA5, sizeof secret);
    const int32_t rc = WIPE_Data(secret, static_cast<int32_t>(sizeof secret));
    bool zero = true;
    for (unsigned char b : secret) zero = zero && b == 0;
    c.expect("wipe 32 bytes in memory", rc, zero ? "all zero" : "not cleared", "all zero");
}

int run_demo(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    std::printf("quelvor demo: the toolkit on built-in samples with published answers.\n"
                "The sample text is \"%s\".\n", kSample);
    Checker c;
    demo_library(c);
    demo_text_forms(c);
    demo_crc(c);
    demo_digests(c);
    demo_macs(c);
    demo_kdf(c);
    demo_compression(c);
    demo_ciphers(c);
    demo_authenticated(c);
    demo_wipe(c);
    return out_finish(c.finish());
}

}  // namespace

extern const Command demo_command{
    "demo", "", "", "Runs the tool's features on built-in samples and checks the answers.",
    "Covers the error texts, hex and Base64, CRC-32, every digest, HMAC, PBKDF2,\n"
    "compression, DES, Triple DES, Blowfish, PC1 and wiping. Exit status 0 means every answer matched.\n",
    run_demo};

}  // namespace qvtool
