// The AES128_, AES192_ and AES256_ families through their exports: the
// SP 800-38A examples through every form (bytes, hex, Base64, files,
// streaming), every error of every function in its order from one table, the
// shared slot, and the file functions on the lengths that matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One family's exports as function pointers, so a single test body can drive all three families.
// Rows are filled by position from QV_AES_FAMILY, so members and macro must stay in the same
// order; hex_mode and b64_mode have the same type, and swapping those two would still compile.
struct Family {
    const char* name;
    // In bytes; a hex key has twice as many digits. It also picks which published records belong
    // to the family.
    std::size_t key_length;
    // In the bytes forms the arguments run output, input, length, key, then 1 to encrypt or 0 to
    // decrypt. The mode forms add the mode name and the IV, which is null where the mode takes
    // none.
    int32_t (*bytes)(unsigned char*, const unsigned char*, int32_t, const unsigned char*, uint32_t);
    int32_t (*bytes_mode)(unsigned char*, const unsigned char*, int32_t, const unsigned char*, uint32_t, const char*,
                          const unsigned char*);
    int32_t (*hex)(char*, const char*, const char*, uint32_t);
    int32_t (*hex_mode)(char*, const char*, const char*, uint32_t, const char*, const char*);
    int32_t (*b64_mode)(char*, const char*, const char*, uint32_t, const char*, const char*);
    int32_t (*file)(const char*, const char*, const unsigned char*, uint32_t, const char*, const unsigned char*);
    int32_t (*file_hex)(const char*, const char*, const char*, uint32_t, const char*, const char*);
    int32_t (*init)(const unsigned char*, uint32_t, const char*, const unsigned char*);
    int32_t (*init_hex)(const char*, uint32_t, const char*, const char*);
    // Works in place: the buffer holds the input on entry and the result on return, so tests that
    // need the original keep a copy.
    int32_t (*update)(int32_t, unsigned char*, int32_t);
    int32_t (*update_hex)(int32_t, char*);
    int32_t (*final)(int32_t);
    int32_t (*init_error)();
};

// Pastes the family prefix onto each export name and lists them in the order of Family's function
// pointers. A new export needs a member there and a name here at the same position.
#define QV_AES_FAMILY(P)                                                                                    \
    P##_Bytes, P##_BytesMode, P##_Hex, P##_HexMode, P##_B64Mode, P##_File, P##_FileHex, P##_Init, P##_InitHex, \
        P##_Update, P##_UpdateHex, P##_Final, P##_InitError

const Family kFamilies[] = {
    {"AES128", 16, QV_AES_FAMILY(AES128)},
    {"AES192", 24, QV_AES_FAMILY(AES192)},
    {"AES256", 32, QV_AES_FAMILY(AES256)},
};

// The true asks for upper-case digits, the case the library writes, so results can be compared as
// plain strings. qvtest::to_hex without it supplies lower-case input.
std::string hex(const Bytes& b) { return qvtest::to_hex(b, true); }

std::string b64(const Bytes& b) {
    // An empty vector may have a null data pointer, so it never reaches the conversion call.
    if (b.empty()) return "";
    // Four characters for each three bytes begun, plus the terminator: 16 bytes give 6 * 4 + 1 =
    // 25. The call is told 24, since its length leaves out the terminator, and the resize then
    // drops the spare character.
    std::string out(((b.size() + 2) / 3) * 4 + 1, '\0');
    const int32_t n = CNV_B64StrFromBytes(out.data(), static_cast<int32_t>(out.size() - 1), b.data(),
                                          static_cast<int32_t>(b.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string string_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Fixture for tests that run once per family. GoogleTest builds a new object for each test, so
// every one starts with its own directory, key and IV.
class AesFamily : public ::testing::TestWithParam<Family> {
protected:
    // Must stay the first of these members: key takes its length from f, and key_hex is made from
    // key. Members are initialised in the order they are declared, whatever order their
    // initialisers suggest.
    const Family& f = GetParam();
    qvtest::TempDir dir;
    Bytes key = Bytes(f.key_length, 0x4B);
    std::string key_hex = hex(key);
    const Bytes iv = Bytes(16, 0x1F);
    const std::string iv_hex = hex(iv);

    // The SP 800-38A records of this family's key length.
    std::vector<qvtest::VecRecord> examples() const {
        std::vector<qvtest::VecRecord> out;
        for (auto& r : qvtest::load_vec("cipher/sp800_38a.vec"))
            if (r.bytes("Key").size() == f.key_length) out.push_back(r);
        // Guards against a vector file that has lost records, which would otherwise just shrink
        // the test. EXPECT rather than ASSERT, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_EQ(out.size(), 5u);
        return out;
    }
};

// GoogleTest uses this as the suffix of each test name, so it must be unique among the families
// and hold only letters, digits and underscores.
std::string family_name(const ::testing::TestParamInfo<Family>& info) { return info.param.name; }

// Sends each record through the bytes, hex, Base64 and streaming forms, both ways except for
// Base64, so a fault in one form's conversion shows up against the same known answer.
TEST_P(AesFamily, PublishedExamplesThroughEveryForm) {
    for (const auto& r : examples()) {
        const std::string mode = r.text("Mode");
        SCOPED_TRACE(std::string(f.name) + " " + mode);
        const Bytes k = r.bytes("Key"), plain = r.bytes("Plain"), cipher = r.bytes("Cipher");
        // A record without an IV gives an empty vector, and the calls below then get a null
        // pointer rather than a pointer to an empty value. The two differ: an empty IV string is
        // an error in its own right for some modes.
        const Bytes v = r.has("IV") ? r.bytes("IV") : Bytes();
        const unsigned char* vp = v.empty() ? nullptr : v.data();
        const std::string vhex = hex(v), vb64 = b64(v);

        Bytes out(64, 0);
        ASSERT_EQ(f.bytes_mode(out.data(), plain.data(), 64, k.data(), 1, mode.c_str(), vp), 0);
        EXPECT_EQ(out, cipher);
        ASSERT_EQ(f.bytes_mode(out.data(), out.data(), 64, k.data(), 0, mode.c_str(), vp), 0);  // in place
        EXPECT_EQ(out, plain);

        // Room for 64 bytes as 128 digits and a terminator. The x filling makes the terminator
        // part of the check: if it were not written, c_str() would run on through the last x and
        // the comparison would fail.
        std::string text(129, 'x');
        ASSERT_EQ(f.hex_mode(text.data(), hex(plain).c_str(), hex(k).c_str(), 1, mode.c_str(),
                             v.empty() ? nullptr : vhex.c_str()), 0);
        EXPECT_EQ(text.c_str(), hex(cipher));
        ASSERT_EQ(f.hex_mode(text.data(), qvtest::to_hex(cipher).c_str(), qvtest::to_hex(k).c_str(), 0, mode.c_str(),
                             v.empty() ? nullptr : vhex.c_str()), 0);  // lower-case input is accepted
        EXPECT_EQ(text.c_str(), hex(plain));

        // Key, IV and data are all Base64 here. The 64 bytes become 88 characters, and the result
        // has the same length, so the output is sized from the input text plus one for the
        // terminator.
        const std::string pb = b64(plain);
        std::string t64(pb.size() + 1, 'x');
        ASSERT_EQ(f.b64_mode(t64.data(), pb.c_str(), b64(k).c_str(), 1, mode.c_str(), v.empty() ? nullptr : vb64.c_str()), 0);
        EXPECT_EQ(t64.c_str(), b64(cipher));

        // Streaming, one block per call and then the rest.
        const int32_t h = f.init(k.data(), 1, mode.c_str(), vp);
        // Zero is the failure value of a handle; the reason would then be in init_error, which
        // must read 0 after a success.
        ASSERT_NE(h, 0);
        EXPECT_EQ(f.init_error(), 0);
        out = plain;
        // Splitting 64 bytes as 16 and 48 shows that the chaining value or counter is carried from
        // one call to the next. Restarting from the IV would spoil everything after the first
        // block in the modes that use one.
        ASSERT_EQ(f.update(h, out.data(), 16), 0);
        ASSERT_EQ(f.update(h, out.data() + 16, 48), 0);
        EXPECT_EQ(out, cipher);
        EXPECT_EQ(f.final(h), 0);
        // Opened only after the first handle is finished, because a new Init ends whatever context
        // the thread has open.
        const int32_t hh = f.init_hex(hex(k).c_str(), 0, mode.c_str(), v.empty() ? nullptr : vhex.c_str());
        ASSERT_NE(hh, 0);
        std::string ct = hex(cipher);
        // The digits are replaced in place by the same number of digits, so the string needs no
        // extra room and keeps its length of 128.
        ASSERT_EQ(f.update_hex(hh, ct.data()), 0);
        EXPECT_EQ(ct, hex(plain));
        EXPECT_EQ(f.final(hh), 0);
    }
    // Bytes and Hex are ECB.
    const auto ecb = examples()[0];
    Bytes out(16);
    ASSERT_EQ(f.bytes(out.data(), ecb.bytes("Plain").data(), 16, ecb.bytes("Key").data(), 1), 0);
    // ECB treats each block alone, so the first 32 digits of the published 64-byte result are the
    // right answer for the first 16 bytes by themselves. This relies on the first record being the
    // ECB one.
    EXPECT_EQ(hex(out), hex(ecb.bytes("Cipher")).substr(0, 32));
    std::string text(33, 'x');
    ASSERT_EQ(f.hex(text.data(), hex(ecb.bytes("Cipher")).substr(0, 32).c_str(), hex(ecb.bytes("Key")).c_str(), 0), 0);
    EXPECT_EQ(text.c_str(), hex(ecb.bytes("Plain")).substr(0, 32));
}

// Every error of every function, in the order the checks run: each row breaks
// one rule while the arguments before it in the order are right.
TEST_P(AesFamily, ErrorsInTheirOrder) {
    const Bytes data(32, 0x61);
    // 0xEE is a marker: any other value after a failed call means the function wrote before it had
    // finished checking.
    Bytes out(32, 0xEE);
    const unsigned char* k = key.data();
    const unsigned char* v = iv.data();
    const std::string kh = key_hex, vh = iv_hex, in_hex = std::string(64, 'A');
    // Eight bytes more than the family takes: 48 digits for a 16-byte key, 64 for 24 bytes, 80 for
    // 32 bytes.
    const std::string long_key = std::string(2 * f.key_length + 16, 'A');
    // A valid AES key size, but not this family's: 16 bytes for AES256, which is too short there,
    // and 32 bytes for the other two, which is too long. Both directions must give
    // BAD_KEY_LEN_ERROR.
    const std::string other_key = f.key_length == 32 ? std::string(32, 'A') : std::string(64, 'A');
    const std::string kb64 = b64(key), vb64 = b64(iv), in_b64 = b64(data);
    // Stays empty unless hexm or b64m fills it, and the loop below uses that to tell whether a row
    // has text to check.
    std::string text;
    // These 15 characters are one byte short of a block, which the row that decrypts less than a
    // block depends on.
    const std::string in_file = dir.write("in", "some plain text");
    const std::string out_file = dir.file("out");
    // Refills the text before each call. Its 80 characters hold the longest result asked for here,
    // 64 digits and a terminator, with x left over to show stray writes.
    auto hexm = [&](const char* in, const char* key_text, const char* mode, const char* iv_text) {
        text.assign(80, 'x');
        return f.hex_mode(text.data(), in, key_text, 1, mode, iv_text);
    };
    auto b64m = [&](const char* in, const char* key_text, const char* mode, const char* iv_text) {
        text.assign(80, 'x');
        return f.b64_mode(text.data(), in, key_text, 1, mode, iv_text);
    };
    // The call is stored, not made, while the table is built. That lets the loop reset the output
    // just before each call and look at it just after.
    struct Row {
        const char* what;
        std::function<int32_t()> call;
        int32_t want;
    };
    // Several rows leave later arguments wrong on purpose. HexMode with mode XYZ also has a
    // one-digit input and the key zz, yet wants BAD_MODE_ERROR, so the mode must be checked first.
    // The forms differ from each other: an unknown mode without an IV is BAD_IV_ERROR in
    // BytesMode, BAD_MODE_ERROR in HexMode and File, and BAD_PARAM_ERROR in FileHex. In the Base64
    // row that wants SHORT_BUF_ERROR, YWI is 3 characters for 2 bytes, whose result needs 4
    // characters.
    const Row rows[] = {
        {"BytesMode null output", [&] { return f.bytes_mode(nullptr, data.data(), 32, k, 1, "CBC", v); }, NULL_ERROR},
        {"BytesMode null input", [&] { return f.bytes_mode(out.data(), nullptr, 32, k, 1, "CBC", v); }, NULL_ERROR},
        {"BytesMode null key", [&] { return f.bytes_mode(out.data(), data.data(), 32, nullptr, 1, "CBC", v); }, NULL_ERROR},
        {"BytesMode null mode", [&] { return f.bytes_mode(out.data(), data.data(), 32, k, 1, nullptr, v); }, NULL_ERROR},
        {"BytesMode negative length", [&] { return f.bytes_mode(out.data(), data.data(), -1, k, 1, "CBC", v); }, BAD_PARAM_ERROR},
        {"BytesMode unknown mode, no IV", [&] { return f.bytes_mode(out.data(), data.data(), 32, k, 1, "XYZ", nullptr); }, BAD_IV_ERROR},
        {"BytesMode unknown mode with IV", [&] { return f.bytes_mode(out.data(), data.data(), 32, k, 1, "XYZ", v); }, BAD_MODE_ERROR},
        {"BytesMode CBC without IV", [&] { return f.bytes_mode(out.data(), data.data(), 32, k, 1, "CBC", nullptr); }, BAD_IV_ERROR},
        {"BytesMode ECB 15 bytes", [&] { return f.bytes_mode(out.data(), data.data(), 15, k, 1, "ECB", nullptr); }, BAD_LENGTH_ERROR},
        {"Bytes 15 bytes", [&] { return f.bytes(out.data(), data.data(), 15, k, 1); }, BAD_LENGTH_ERROR},

        {"HexMode null output", [&] { return f.hex_mode(nullptr, in_hex.c_str(), kh.c_str(), 1, "CBC", vh.c_str()); }, BAD_PARAM_ERROR},
        {"HexMode empty input", [&] { return hexm("", kh.c_str(), "CBC", vh.c_str()); }, BAD_PARAM_ERROR},
        {"HexMode null key", [&] { return hexm(in_hex.c_str(), nullptr, "CBC", vh.c_str()); }, BAD_PARAM_ERROR},
        {"HexMode empty mode", [&] { return hexm(in_hex.c_str(), kh.c_str(), "", vh.c_str()); }, BAD_PARAM_ERROR},
        {"HexMode unknown mode", [&] { return hexm("A", "zz", "XYZ", nullptr); }, BAD_MODE_ERROR},
        {"HexMode CBC without IV", [&] { return hexm("A", "zz", "CBC", nullptr); }, BAD_IV_ERROR},
        {"HexMode empty IV", [&] { return hexm("A", "zz", "CTR", ""); }, BAD_IV_ERROR},
        {"HexMode IV of 15 bytes", [&] { return hexm("A", "zz", "CBC", vh.substr(2).c_str()); }, BAD_IV_ERROR},
        {"HexMode IV of 17 bytes", [&] { return hexm("A", "zz", "CBC", (vh + "00").c_str()); }, BAD_IV_ERROR},
        {"HexMode IV not hex", [&] { return hexm("A", "zz", "CBC", std::string(32, 'G').c_str()); }, BAD_IV_ERROR},
        {"HexMode one digit", [&] { return hexm("A", "zz", "CBC", vh.c_str()); }, TOO_SHORT_ERROR},
        {"HexMode 31 digits", [&] { return hexm(std::string(31, 'A').c_str(), "zz", "ECB", nullptr); }, BAD_FORMAT_ERROR},
        {"HexMode input not hex", [&] { return hexm(std::string(32, 'Q').c_str(), "zz", "ECB", nullptr); }, BAD_FORMAT_ERROR},
        {"HexMode key not hex", [&] { return hexm(in_hex.c_str(), std::string(32, 'Z').c_str(), "ECB", nullptr); }, BAD_KEY_ERROR},
        {"HexMode key too long", [&] { return hexm(in_hex.c_str(), long_key.c_str(), "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"HexMode key of another family", [&] { return hexm(in_hex.c_str(), other_key.c_str(), "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"HexMode ECB 15 bytes", [&] { return hexm(std::string(30, 'A').c_str(), kh.c_str(), "ECB", nullptr); }, BAD_LENGTH_ERROR},
        {"HexMode CTR 15 bytes", [&] { return hexm(std::string(30, 'A').c_str(), kh.c_str(), "CTR", vh.c_str()); }, 0},

        {"B64Mode null output", [&] { return f.b64_mode(nullptr, in_b64.c_str(), kb64.c_str(), 1, "CBC", vb64.c_str()); }, BAD_PARAM_ERROR},
        {"B64Mode empty key", [&] { return b64m(in_b64.c_str(), "", "CBC", vb64.c_str()); }, BAD_PARAM_ERROR},
        {"B64Mode unknown mode", [&] { return b64m(in_b64.c_str(), kb64.c_str(), "QQQ", vb64.c_str()); }, BAD_MODE_ERROR},
        {"B64Mode IV missing", [&] { return b64m(in_b64.c_str(), kb64.c_str(), "OFB", nullptr); }, BAD_IV_ERROR},
        {"B64Mode IV of 12 bytes", [&] { return b64m(in_b64.c_str(), kb64.c_str(), "OFB", "AAAAAAAAAAAAAAAA"); }, BAD_IV_ERROR},
        {"B64Mode IV of 18 bytes", [&] { return b64m(in_b64.c_str(), kb64.c_str(), "OFB", "AAAAAAAAAAAAAAAAAAAAAAAA"); }, BAD_IV_ERROR},
        {"B64Mode input decodes to nothing", [&] { return b64m("!!!", kb64.c_str(), "ECB", nullptr); }, BAD_FORMAT_ERROR},
        {"B64Mode key decodes to nothing", [&] { return b64m(in_b64.c_str(), "***", "ECB", nullptr); }, BAD_KEY_ERROR},
        {"B64Mode key too long", [&] { return b64m(in_b64.c_str(), b64(Bytes(f.key_length + 3, 1)).c_str(), "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"B64Mode ECB 15 bytes", [&] { return b64m(b64(Bytes(15, 1)).c_str(), kb64.c_str(), "ECB", nullptr); }, BAD_LENGTH_ERROR},
        {"B64Mode result longer than the input", [&] { return b64m("YWI", kb64.c_str(), "CTR", vb64.c_str()); }, SHORT_BUF_ERROR},

        {"File empty output name", [&] { return f.file("", in_file.c_str(), k, 1, "CBC", v); }, BAD_PARAM_ERROR},
        {"File null input name", [&] { return f.file(out_file.c_str(), nullptr, k, 1, "CBC", v); }, BAD_PARAM_ERROR},
        {"File empty mode", [&] { return f.file(out_file.c_str(), in_file.c_str(), k, 1, "", v); }, BAD_PARAM_ERROR},
        {"File null key", [&] { return f.file(out_file.c_str(), in_file.c_str(), nullptr, 1, "CBC", v); }, NULL_ERROR},
        {"File output is the input", [&] { return f.file(in_file.c_str(), in_file.c_str(), k, 1, "CBC", v); }, BAD_PARAM_ERROR},
        {"File unknown mode, no IV", [&] { return f.file(out_file.c_str(), in_file.c_str(), k, 1, "XYZ", nullptr); }, BAD_MODE_ERROR},
        {"File CBC without IV", [&] { return f.file(out_file.c_str(), in_file.c_str(), k, 1, "CBC", nullptr); }, BAD_IV_ERROR},
        {"File missing input", [&] { return f.file(out_file.c_str(), dir.file("none").c_str(), k, 1, "CBC", v); }, OPEN_ERROR},
        {"File output in a missing directory", [&] { return f.file(dir.file("no/out").c_str(), in_file.c_str(), k, 1, "CBC", v); }, CREATE_ERROR},
        {"File decrypting less than a block", [&] { return f.file(out_file.c_str(), in_file.c_str(), k, 0, "CBC", v); }, TOO_SHORT_ERROR},

        {"FileHex null output name", [&] { return f.file_hex(nullptr, in_file.c_str(), kh.c_str(), 1, "CBC", vh.c_str()); }, BAD_PARAM_ERROR},
        {"FileHex null mode", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), kh.c_str(), 1, nullptr, vh.c_str()); }, BAD_PARAM_ERROR},
        {"FileHex CBC without IV", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), "zz", 1, "CBC", nullptr); }, BAD_PARAM_ERROR},
        {"FileHex unknown mode without IV", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), "zz", 1, "XYZ", ""); }, BAD_PARAM_ERROR},
        {"FileHex IV of 8 bytes", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), "zz", 1, "CBC", "0011223344556677"); }, BAD_IV_ERROR},
        {"FileHex empty key", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), "", 1, "CBC", vh.c_str()); }, BAD_PARAM_ERROR},
        {"FileHex key not hex", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), "zz", 1, "ECB", nullptr); }, BAD_KEY_ERROR},
        {"FileHex key too long", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), long_key.c_str(), 1, "ECB", nullptr); }, BAD_KEY_LEN_ERROR},
        {"FileHex unknown mode with IV", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), kh.c_str(), 1, "XYZ", vh.c_str()); }, BAD_MODE_ERROR},
        {"FileHex output is the input", [&] { return f.file_hex(in_file.c_str(), in_file.c_str(), kh.c_str(), 1, "ECB", nullptr); }, BAD_PARAM_ERROR},
        {"FileHex ECB needs no IV", [&] { return f.file_hex(out_file.c_str(), in_file.c_str(), kh.c_str(), 1, "ECB", nullptr); }, 0},
    };
    for (const Row& r : rows) {
        // Reset for each row, since a row that succeeds, or one that wrongly writes, would
        // otherwise spoil the check of the next.
        out.assign(32, 0xEE);
        EXPECT_EQ(r.call(), r.want) << f.name << ": " << r.what;
        // Only failed calls must leave the outputs alone; rows that want 0 are free to write.
        if (r.want != 0) {
            EXPECT_EQ(out, Bytes(32, 0xEE)) << f.name << ": " << r.what << " wrote to the output";
            if (!text.empty()) {
                EXPECT_EQ(text, std::string(80, 'x')) << f.name << ": " << r.what << " wrote text";
            }
        }
        // Without this, a later bytes or file row would be judged by text left from an earlier hex
        // or Base64 row.
        text.clear();
    }
    // Some rows name this file as both output and input, so a refusal that came after the output
    // was opened would show here as lost content.
    EXPECT_EQ(qvtest::read_file(in_file), "some plain text") << "the input survived";
}

// Checks what each bad Init reports and what it does to the context already open, then the order
// of checks in Update, UpdateHex and Final.
TEST_P(AesFamily, InitErrorsAndTheSlot) {
    const struct {
        const char* what;
        std::function<int32_t()> call;
        int32_t want;
    } rows[] = {
        {"Init null key", [&] { return f.init(nullptr, 1, "CBC", iv.data()); }, BAD_KEY_ERROR},
        {"Init null mode", [&] { return f.init(key.data(), 1, nullptr, iv.data()); }, BAD_MODE_ERROR},
        {"Init unknown mode", [&] { return f.init(key.data(), 1, "XYZ", nullptr); }, BAD_MODE_ERROR},
        {"Init CTR without IV", [&] { return f.init(key.data(), 1, "CTR", nullptr); }, BAD_IV_ERROR},
        {"InitHex empty key", [&] { return f.init_hex("", 1, "CBC", iv_hex.c_str()); }, BAD_PARAM_ERROR},
        {"InitHex null mode", [&] { return f.init_hex(key_hex.c_str(), 1, nullptr, iv_hex.c_str()); }, BAD_PARAM_ERROR},
        {"InitHex unknown mode", [&] { return f.init_hex("zz", 1, "ABC", nullptr); }, BAD_MODE_ERROR},
        {"InitHex IV missing", [&] { return f.init_hex("zz", 1, "CFB", nullptr); }, BAD_IV_ERROR},
        {"InitHex IV odd", [&] { return f.init_hex("zz", 1, "CFB", (iv_hex + "0").c_str()); }, BAD_IV_ERROR},
        {"InitHex key not hex", [&] { return f.init_hex("zz", 1, "ECB", nullptr); }, BAD_KEY_ERROR},
        {"InitHex 64-digit key", [&] { return f.init_hex(std::string(64, 'a').c_str(), 1, "ECB", nullptr); },
         f.key_length == 32 ? 0 : BAD_KEY_LEN_ERROR},
    };
    for (const auto& r : rows) {
        // A fresh context for each row, so that the row's own call is what ends it. The failing
        // calls must end it too, not just the one that succeeds.
        const int32_t live = f.init(key.data(), 1, "ECB", nullptr);
        ASSERT_NE(live, 0);
        const int32_t h = r.call();
        EXPECT_EQ(f.init_error(), r.want) << r.what;
        // Handle and error must agree: zero exactly when an error is wanted. The 64-digit key is
        // 32 bytes, so that row succeeds for AES256 and fails for the other families.
        EXPECT_EQ(h == 0, r.want != 0) << r.what;
        Bytes block(16, 0);
        EXPECT_EQ(f.update(live, block.data(), 16), INVALID_HANDLE_ERROR) << r.what << ": the earlier handle died";
        if (h != 0) {
            EXPECT_EQ(f.final(h), 0);
        }
    }
    // Update and UpdateHex.
    const int32_t h = f.init(key.data(), 1, "ECB", nullptr);
    // One byte short of a block, so ECB must refuse it. The calls below pair this length with bad
    // handles to show that the handle is checked before the length.
    Bytes block(15, 7);
    EXPECT_EQ(f.update(h, nullptr, 16), NULL_ERROR);
    EXPECT_EQ(f.update(h, block.data(), -1), BAD_PARAM_ERROR);
    EXPECT_EQ(f.update(0, block.data(), 15), INVALID_HANDLE_ERROR);
    // Differs from the live handle in one bit, so the whole value has to match, not merely be
    // nonzero.
    EXPECT_EQ(f.update(h ^ 1, block.data(), 15), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.update(h, block.data(), 15), BAD_LENGTH_ERROR);
    EXPECT_EQ(block, Bytes(15, 7)) << "data untouched";
    // Thirty digits are 15 bytes: well-formed hex that is still not a whole block, hence
    // BAD_LENGTH_ERROR and not BAD_FORMAT_ERROR.
    std::string t = "00112233445566778899AABBCCDDEE";
    EXPECT_EQ(f.update_hex(h, nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.update_hex(h, t.data()), BAD_LENGTH_ERROR);
    EXPECT_EQ(t, "00112233445566778899AABBCCDDEE");
    // An odd number of digits, characters that are not hex, and no text at all. The first two are
    // format errors, the last a parameter error.
    std::string odd = "ABC", bad = "GG", empty;
    EXPECT_EQ(f.update_hex(h, odd.data()), BAD_FORMAT_ERROR);
    EXPECT_EQ(f.update_hex(h, bad.data()), BAD_FORMAT_ERROR);
    EXPECT_EQ(f.update_hex(h, empty.data()), BAD_PARAM_ERROR);
    EXPECT_EQ(f.update_hex(h + 1, t.data()), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.final(0), INVALID_HANDLE_ERROR);
    // Returns 0 although many updates on this handle were refused above: a rejected Update or
    // UpdateHex does not close the context. Final does, so the second call fails.
    EXPECT_EQ(f.final(h), 0);
    EXPECT_EQ(f.final(h), INVALID_HANDLE_ERROR);
    // Even a call with no data checks the handle, so a length of zero is no way round a closed
    // context.
    EXPECT_EQ(f.update(h, block.data(), 0), INVALID_HANDLE_ERROR);
}

// Runs every TEST_P of the fixture once per row of kFamilies, giving names such as
// Aes/AesFamily.ErrorsInTheirOrder/AES128.
INSTANTIATE_TEST_SUITE_P(Aes, AesFamily, ::testing::ValuesIn(kFamilies), family_name);

// The three fixed-key families share one slot: any Update takes any Init's
// handle, and an Init of one ends the context of another. A handle means
// nothing in another thread.
TEST(AesFamilies, ShareOneSlotPerThread) {
    const Bytes k16(16, 1), k32(32, 2), iv(16, 3);
    const int32_t h128 = AES128_Init(k16.data(), 1, "CTR", iv.data());
    ASSERT_NE(h128, 0);
    // Twenty bytes are not a whole number of blocks; CTR takes them, where ECB would refuse.
    Bytes a(20, 0);
    // The key size belongs to the context and not to the function called, so an AES-128 context
    // works through the AES256 and AES192 names.
    EXPECT_EQ(AES256_Update(h128, a.data(), 20), 0);
    // The temporary string lives until the end of the whole expression, long enough for the call
    // to overwrite its two digits.
    EXPECT_EQ(AES192_UpdateHex(h128, std::string("00").data()), 0);
    const int32_t h256 = AES256_Init(k32.data(), 1, "CBC", iv.data());
    ASSERT_NE(h256, 0);
    EXPECT_EQ(AES128_Update(h128, a.data(), 16), INVALID_HANDLE_ERROR);
    EXPECT_EQ(AES128_Update(h256, a.data(), 16), 0);
    // A failed Init of another size still ends the context, and sets the
    // shared InitError.
    EXPECT_EQ(AES192_Init(nullptr, 1, "ECB", nullptr), 0);
    EXPECT_EQ(AES128_InitError(), BAD_KEY_ERROR);
    EXPECT_EQ(AES256_Update(h256, a.data(), 16), INVALID_HANDLE_ERROR);
    const int32_t h = AES128_Init(k16.data(), 1, "ECB", nullptr);
    int32_t other = -1;
    // Joined at once, so the captured locals outlive the thread and other is set before it is
    // read. The Final below then shows that the foreign attempt left the owner's context usable.
    std::thread([&] { other = AES128_Update(h, a.data(), 16); }).join();
    EXPECT_EQ(other, INVALID_HANDLE_ERROR);
    EXPECT_EQ(AES128_Final(h), 0);
}

// Files: lengths around the block and the 4096-byte chunk in every mode, the
// result equal to the padded bytes through BytesMode, and back.
TEST(AesFamilies, FilesOfEveryLength) {
    qvtest::TempDir dir;
    const Bytes k(24, 0x24), iv(16, 0x42);
    const std::string kh = qvtest::to_hex(k), ivh = qvtest::to_hex(iv);
    for (const char* mode : {"ECB", "CBC", "CFB", "OFB", "CTR"}) {
        const bool padded = std::string(mode) == "ECB" || std::string(mode) == "CBC";
        // Empty, under a block, one block, one chunk, a chunk and 4 bytes, two chunks, and 12305
        // bytes, which is three chunks, one block and one byte.
        for (std::size_t n : {0u, 5u, 16u, 4096u, 4100u, 8192u, 3u * 4096u + 17u}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(n));
            std::string plain(n, '\0');
            // Mixing in n gives files of most different lengths different content, so a leftover
            // from an earlier round is less likely to pass for the right result.
            for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 17 + n);
            const std::string in = dir.write("in", plain);
            // The same names serve every round, so from the second on the calls replace older
            // files. When a short length follows a long one, such as 0 after 12305, no old tail
            // may remain.
            const std::string enc = dir.file("enc"), dec = dir.file("dec");
            ASSERT_EQ(AES192_File(enc.c_str(), in.c_str(), k.data(), 1, mode, iv.data()), 0);
            Bytes want = bytes_of(plain);
            // Each padding byte holds the number of bytes added, from 1 to 16. A length of 5 gets
            // 11 bytes of 0x0B; a length of 16 gets a whole block of 0x10, and an empty input
            // becomes one block.
            if (padded) want.insert(want.end(), 16 - n % 16, static_cast<std::uint8_t>(16 - n % 16));
            // Empty only for length 0 in the unpadded modes. The vector's pointer may then be
            // null, which BytesMode rejects, and the file expected is simply empty.
            if (!want.empty()) {
                ASSERT_EQ(AES192_BytesMode(want.data(), want.data(), static_cast<int32_t>(want.size()), k.data(), 1,
                                           mode, iv.data()), 0);
            }
            EXPECT_EQ(qvtest::read_file(enc), string_of(want));
            // Decrypts with the hex form what the bytes form encrypted, so the two must agree on
            // key, IV and padding.
            ASSERT_EQ(AES192_FileHex(dec.c_str(), enc.c_str(), kh.c_str(), 0, mode, ivh.c_str()), 0);
            EXPECT_EQ(qvtest::read_file(dec), plain);
        }
    }
}

TEST(AesFamilies, FileErrorsLeaveNoOutput) {
    namespace fs = std::filesystem;
    qvtest::TempDir dir;
    const Bytes k(16, 9), iv(16, 8);
    const std::string out = dir.file("out");
    // An unknown mode still removes an older output of that name.
    dir.write("out", "old");
    EXPECT_EQ(AES128_File(out.c_str(), dir.write("in", "abc").c_str(), k.data(), 1, "XYZ", iv.data()), BAD_MODE_ERROR);
    EXPECT_FALSE(fs::exists(out));
    // Wrong padding: DECRYPT_ERROR and no output.
    Bytes block(16, 0x11);
    // Bytes encrypts without adding padding, so decrypting gives back sixteen bytes of 0x11. As a
    // padding count that is 17, more than a block can hold.
    ASSERT_EQ(AES128_Bytes(block.data(), block.data(), 16, k.data(), 1), 0);
    const std::string bad = dir.write("bad", string_of(block));
    EXPECT_EQ(AES128_File(out.c_str(), bad.c_str(), k.data(), 0, "ECB", nullptr), DECRYPT_ERROR);
    EXPECT_FALSE(fs::exists(out));
    // Empty: TOO_SHORT_ERROR in ECB and CBC, nothing to do in CTR.
    const std::string empty = dir.write("empty", "");
    EXPECT_EQ(AES128_File(out.c_str(), empty.c_str(), k.data(), 0, "CBC", iv.data()), TOO_SHORT_ERROR);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(AES128_File(out.c_str(), empty.c_str(), k.data(), 0, "CTR", iv.data()), 0);
    EXPECT_EQ(qvtest::read_file(out), "");
    // A directory is no input file; a read that fails is an error, not the
    // end of an input.
    EXPECT_EQ(AES128_File(out.c_str(), dir.path().c_str(), k.data(), 1, "CBC", iv.data()), OPEN_ERROR);
    // The CTR call above left an empty output behind, so this also shows that a failure to open
    // the input removes an older output.
    EXPECT_FALSE(fs::exists(out));
    // Nor is a directory an output file to replace, even an empty one.
    const std::string sub = dir.file("sub");
    fs::create_directory(sub);
    // An empty input is fine when encrypting, as it becomes one block of padding, so the directory
    // in the output's place is the only thing left to fail.
    EXPECT_EQ(AES128_File(sub.c_str(), empty.c_str(), k.data(), 1, "CBC", iv.data()), CREATE_ERROR);
    EXPECT_TRUE(fs::is_directory(sub));
    // An empty name means the system offers no file that opens but cannot be read, and the check
    // is skipped.
    const std::string unreadable = qvtest::unreadable_file();
    if (!unreadable.empty()) {
        EXPECT_EQ(AES128_File(out.c_str(), unreadable.c_str(), k.data(), 1, "CBC", iv.data()), READ_ERROR);
        EXPECT_FALSE(fs::exists(out));
    }
}

// The output may not name the input, by any path: the same name, a hard link,
// a symbolic link or a detour. The input stays whole, in every mode.
TEST(AesFamilies, OutputNamingTheInputIsRefused) {
    namespace fs = std::filesystem;
    qvtest::TempDir dir;
    const Bytes k(32, 5), iv(16, 6);
    // More than one 4096-byte chunk, so overwriting the input while reading it would do visible
    // damage.
    const std::string in = dir.write("in", std::string(5000, 'q'));
    fs::create_hard_link(in, dir.file("hard"));
    fs::create_directory(dir.file("d"));
    // The names differ as text but lead to one file, so comparing the strings would catch only the
    // first. The directory d has to exist for the detour through it to resolve.
    std::vector<std::string> outs = {in, dir.file("hard"), dir.file("d/../in")};
    // A symbolic link where the system lets us make one (Windows asks for a
    // privilege or its developer mode; Wine makes none).
    if (qvtest::symbolic_link(in, dir.file("soft"))) outs.push_back(dir.file("soft"));
    for (const std::string& out : outs) {
        for (uint32_t encrypt : {1u, 0u}) {
            EXPECT_EQ(AES256_File(out.c_str(), in.c_str(), k.data(), encrypt, "CBC", iv.data()), BAD_PARAM_ERROR) << out;
            EXPECT_EQ(AES256_FileHex(out.c_str(), in.c_str(), qvtest::to_hex(k).c_str(), encrypt, "CTR",
                                     qvtest::to_hex(iv).c_str()), BAD_PARAM_ERROR) << out;
        }
        // Unlike the unknown-mode case, this refusal must not remove the output name, since that
        // name is the input or a link to it.
        EXPECT_TRUE(fs::exists(out));
    }
    EXPECT_EQ(qvtest::read_file(in), std::string(5000, 'q'));
}

}  // namespace
