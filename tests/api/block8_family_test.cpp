// The DES_, TDEA_ and BLF_ families through their exports: one table row per
// family, every rule of the common functions checked on each, then what is
// particular to each family (the order of the TDEA_ byte checks, Blowfish key
// lengths, BLF_Ecb and the bf_ functions on the shared slot).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using u8p = const unsigned char*;

// Every family's functions with one signature: the byte-key functions take a
// key length, which DES_ and TDEA_ ignore (their length is fixed).
struct Family {
    // The name labels failure messages and becomes the last part of each test's name, so it has to
    // stay unique and made of letters, digits or underscores.
    const char* name;
    // The tests also read this as a marker: a value of 16 means the family takes keys of varying
    // length, and it selects the wrong-length key and the expected code for a two-byte key. A new
    // family with a fixed 16-byte key would need a different marker.
    std::size_t key_length;
    bool mode_first;  // TDEA_Bytes and TDEA_BytesMode look at the mode first
    int32_t (*bytes_mode)(unsigned char*, u8p, int32_t, u8p, int32_t, uint32_t, const char*, u8p);
    int32_t (*bytes)(unsigned char*, u8p, int32_t, u8p, int32_t, uint32_t);
    int32_t (*hex_mode)(char*, const char*, const char*, uint32_t, const char*, const char*);
    int32_t (*hex)(char*, const char*, const char*, uint32_t);
    int32_t (*b64_mode)(char*, const char*, const char*, uint32_t, const char*, const char*);
    int32_t (*file)(const char*, const char*, u8p, int32_t, uint32_t, const char*, u8p);
    int32_t (*file_hex)(const char*, const char*, const char*, uint32_t, const char*, const char*);
    int32_t (*init)(u8p, int32_t, uint32_t, const char*, u8p);
    int32_t (*init_hex)(const char*, uint32_t, const char*, const char*);
    int32_t (*update)(int32_t, unsigned char*, int32_t);
    int32_t (*update_hex)(int32_t, char*);
    int32_t (*final)(int32_t);
    int32_t (*init_error)();
};

// Expands to the members of Family from bytes_mode to init_error, in declaration order, because
// the table uses aggregate initialization. The byte-key entries are lambdas that drop the unnamed
// key length; they capture nothing, so they convert to plain function pointers. The text forms
// already have the common signature and go in directly.
#define QV_FIXED_KEY_FAMILY(P)                                                                                   \
    [](unsigned char* o, u8p i, int32_t n, u8p k, int32_t, uint32_t e, const char* m, u8p iv) {                  \
        return P##_BytesMode(o, i, n, k, e, m, iv);                                                              \
    },                                                                                                           \
        [](unsigned char* o, u8p i, int32_t n, u8p k, int32_t, uint32_t e) { return P##_Bytes(o, i, n, k, e); }, \
        P##_HexMode, P##_Hex, P##_B64Mode,                                                                       \
        [](const char* o, const char* i, u8p k, int32_t, uint32_t e, const char* m, u8p iv) {                    \
            return P##_File(o, i, k, e, m, iv);                                                                  \
        },                                                                                                       \
        P##_FileHex, [](u8p k, int32_t, uint32_t e, const char* m, u8p iv) { return P##_Init(k, e, m, iv); },    \
        P##_InitHex, P##_Update, P##_UpdateHex, P##_Final, P##_InitError

// BLF needs no adapters since its byte-key functions already take a key length. Each row becomes
// one instance of every TEST_P below.
const Family kFamilies[] = {
    {"DES", 8, false, QV_FIXED_KEY_FAMILY(DES)},
    {"TDEA", 24, true, QV_FIXED_KEY_FAMILY(TDEA)},
    {"BLF", 16, false, BLF_BytesMode, BLF_Bytes, BLF_HexMode, BLF_Hex, BLF_B64Mode, BLF_File, BLF_FileHex, BLF_Init,
     BLF_InitHex, BLF_Update, BLF_UpdateHex, BLF_Final, BLF_InitError},
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a parameter would be
// printed as the raw bytes of its function pointers.
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

std::string hex(const Bytes& b) { return qvtest::to_hex(b, true); }

std::string b64(const Bytes& b) {
    // Base64 needs four characters for every three bytes begun, plus one for the terminator: 40
    // bytes give 14 groups, so 56 characters and a buffer of 57. The call is told 56, and the
    // string is then cut to the length it returns.
    std::string out(((b.size() + 2) / 3) * 4 + 1, '\0');
    const int32_t n = CNV_B64StrFromBytes(out.data(), static_cast<int32_t>(out.size() - 1), b.data(),
                                          static_cast<int32_t>(b.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    // The multiplier 29 is odd, so the values run through all 256 bytes before they repeat, and
    // neighbouring blocks differ. With seed 5 the data starts 5, 34, 63. Differing blocks let a
    // swapped or skipped block show up in a comparison.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 29 + seed);
    return b;
}

// Eight bytes, one block for all three families. The tests also pass it along with ECB, where it
// must be accepted.
const Bytes kIv = qvtest::from_hex("1234567890ABCDEF");
const char* const kModes[] = {"ECB", "CBC", "CFB", "OFB", "CTR"};

// Runs each test once per table row. The members are initialized in declaration order, and key
// needs f while key_hex needs key, so they can't be reordered.
class Block8Family : public ::testing::TestWithParam<Family> {
protected:
    const Family& f = GetParam();
    const Bytes key = pattern(f.key_length, 0x31);
    const std::string key_hex = hex(key);
    int32_t klen() const { return static_cast<int32_t>(key.size()); }

    // Gives the reference result that the other forms are compared with, using the one-call byte
    // function and kIv. It uses EXPECT rather than ASSERT because a fatal assertion can't be used
    // in a function that returns a value; after a failure the caller still gets a buffer of the
    // right size.
    Bytes once(const Bytes& input, uint32_t encrypt, const char* mode) const {
        Bytes in = input, out(input.size() + 1, 0xEE);
        in.push_back(0);  // never a null data() for empty input
        EXPECT_EQ(f.bytes_mode(out.data(), in.data(), static_cast<int32_t>(input.size()), key.data(), klen(),
                               encrypt, mode, kIv.data()),
                  0)
            << f.name << " " << mode;
        // The output has one byte more than the length passed in. That byte must still hold its
        // 0xEE fill, and it is removed before the result is returned.
        EXPECT_EQ(out.back(), 0xEE) << "wrote past the data";
        out.pop_back();
        return out;
    }
};

TEST_P(Block8Family, EveryFormGivesTheSameResult) {
    // Forty bytes are five whole blocks, so ECB and CBC accept the data without padding.
    const Bytes plain = pattern(40, 5);
    for (const char* mode : kModes) {
        for (uint32_t encrypt : {1u, 0u}) {
            // The decrypt direction runs on the same plain bytes. That works because the byte
            // functions check no padding, so any whole number of blocks can be decrypted and then
            // encrypted back.
            const Bytes want = once(plain, encrypt, mode);
            EXPECT_EQ(once(want, !encrypt, mode), plain) << f.name << " " << mode << " round trip";
            // In place.
            Bytes data = plain;
            // Input and output are the same pointer here, so an implementation has to save any
            // ciphertext block it still needs for chaining before overwriting it.
            ASSERT_EQ(f.bytes_mode(data.data(), data.data(), 40, key.data(), klen(), encrypt, mode, kIv.data()), 0);
            EXPECT_EQ(data, want) << mode;
            // Hex, in both cases of input.
            std::string out(81, 'x');
            ASSERT_EQ(f.hex_mode(out.data(), hex(plain).c_str(), key_hex.c_str(), encrypt, mode, hex(kIv).c_str()), 0);
            // Comparing through c_str() checks the terminator too: the buffer has 80 digits plus
            // one 'x', and if that 'x' were not overwritten the strings would differ.
            EXPECT_EQ(out.c_str(), hex(want)) << mode;
            std::string lower = hex(plain);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ASSERT_EQ(f.hex_mode(out.data(), lower.c_str(), key_hex.c_str(), encrypt, mode, hex(kIv).c_str()), 0);
            EXPECT_EQ(out.c_str(), hex(want)) << mode;
            // Base64: the result has the input's length.
            const std::string in64 = b64(plain);
            std::string out64(in64.size() + 1, 'x');
            ASSERT_EQ(f.b64_mode(out64.data(), in64.c_str(), b64(key).c_str(), encrypt, mode, b64(kIv).c_str()), 0);
            // The buffer is one character longer than the input text and filled with 'x', so a
            // missing terminator fails this comparison as well.
            EXPECT_EQ(out64.c_str(), b64(want)) << mode;
            // Streaming in pieces of whole blocks, plain and hex.
            const int32_t h = f.init(key.data(), klen(), encrypt, mode, kIv.data());
            ASSERT_NE(h, 0) << mode;
            // Update works in place, so data has to be reset from plain before each streaming run.
            data = plain;
            EXPECT_EQ(f.update(h, data.data(), 16), 0);
            EXPECT_EQ(f.update(h, data.data() + 16, 8), 0);
            // The pieces are 16, 8 and 16 bytes. The last one is turned into 32 hex digits and
            // goes through UpdateHex on the same handle, so the chaining state has to carry over
            // between the two kinds of update.
            std::string rest = hex(Bytes(data.begin() + 24, data.end()));
            EXPECT_EQ(f.update_hex(h, rest.data()), 0);
            EXPECT_EQ(rest, hex(Bytes(want.begin() + 24, want.end()))) << mode;
            EXPECT_EQ(Bytes(data.begin(), data.begin() + 24), Bytes(want.begin(), want.begin() + 24)) << mode;
            EXPECT_EQ(f.final(h), 0);
            const int32_t hh = f.init_hex(key_hex.c_str(), encrypt, mode, hex(kIv).c_str());
            ASSERT_NE(hh, 0);
            data = plain;
            EXPECT_EQ(f.update(hh, data.data(), 40), 0);
            EXPECT_EQ(data, want) << mode;
            EXPECT_EQ(f.final(hh), 0);
        }
    }
    // Bytes and Hex are ECB.
    Bytes out(40);
    // These forms take neither mode nor IV. The Hex result below is compared with this output, so
    // both are tied to the ECB result.
    ASSERT_EQ(f.bytes(out.data(), plain.data(), 40, key.data(), klen(), 1), 0);
    EXPECT_EQ(out, once(plain, 1, "ECB"));
    std::string text(81, 'x');
    ASSERT_EQ(f.hex(text.data(), hex(plain).c_str(), key_hex.c_str(), 1), 0);
    EXPECT_EQ(text.c_str(), hex(out));
}

TEST_P(Block8Family, PartialBlocksAndChaining) {
    // Two whole blocks and five bytes, a length that the stream modes must take as it is.
    const Bytes plain = pattern(21, 9);
    for (const char* mode : {"CFB", "OFB", "CTR"}) {
        const Bytes all = once(plain, 1, mode);
        ASSERT_EQ(all.size(), 21u);
        EXPECT_EQ(once(all, 0, mode), plain) << mode;
        // Whole blocks first, the partial block last: the same as one call.
        const int32_t h = f.init(key.data(), klen(), 1, mode, kIv.data());
        Bytes data = plain;
        // The split at 16 falls on a block boundary, so no keystream is lost between the calls and
        // the pieces must equal the single call.
        EXPECT_EQ(f.update(h, data.data(), 16), 0);
        EXPECT_EQ(f.update(h, data.data() + 16, 5), 0);
        EXPECT_EQ(data, all) << mode;
        // After a partial block the keystream restarts at the next block.
        Bytes two = plain;
        const int32_t h2 = f.init(key.data(), klen(), 1, mode, kIv.data());
        EXPECT_EQ(f.update(h2, two.data(), 5), 0);
        EXPECT_EQ(f.update(h2, two.data() + 5, 16), 0);
        EXPECT_EQ(Bytes(two.begin(), two.begin() + 5), Bytes(all.begin(), all.begin() + 5)) << mode;
        // The first call uses five keystream bytes of the first block, and the remaining three are
        // dropped. One continuous call would have used those three for bytes 5 to 7, so exactly
        // these bytes are compared and must differ.
        EXPECT_NE(Bytes(two.begin() + 5, two.begin() + 8), Bytes(all.begin() + 5, all.begin() + 8)) << mode;
        f.final(h2);
    }
}

TEST_P(Block8Family, BytesModeErrors) {
    const Bytes in(16, 0x42);
    // The flags choose between a real pointer and null. Several rows hold two faults at once to
    // fix the order of the checks: an unknown mode with a null output gives NULL_ERROR in general
    // but BAD_MODE_ERROR where the mode is looked at first. An unknown mode without an IV likewise
    // gives BAD_IV_ERROR or BAD_MODE_ERROR.
    const struct {
        bool out, in, key;
        const char* mode;
        bool iv;
        int32_t length;
        // The second column applies to families with mode_first set. The two columns differ just
        // in the rows with mode XYZ that carry another fault as well.
        int32_t expect, expect_mode_first;
    } kCases[] = {
        {false, true, true, "ECB", false, 16, NULL_ERROR, NULL_ERROR},
        {true, false, true, "ECB", false, 16, NULL_ERROR, NULL_ERROR},
        {true, true, false, "ECB", false, 16, NULL_ERROR, NULL_ERROR},
        {true, true, true, nullptr, true, 16, NULL_ERROR, NULL_ERROR},
        {false, true, true, "XYZ", true, 16, NULL_ERROR, BAD_MODE_ERROR},
        {false, true, true, nullptr, true, -1, NULL_ERROR, NULL_ERROR},
        {true, true, true, "ECB", false, -1, BAD_PARAM_ERROR, BAD_PARAM_ERROR},
        {true, true, true, "XYZ", false, 16, BAD_IV_ERROR, BAD_MODE_ERROR},
        {true, true, true, "XYZ", true, 16, BAD_MODE_ERROR, BAD_MODE_ERROR},
        {true, true, true, "CBC", false, 16, BAD_IV_ERROR, BAD_IV_ERROR},
        {true, true, true, "CTR", false, 16, BAD_IV_ERROR, BAD_IV_ERROR},
        {true, true, true, "ECB", false, 7, BAD_LENGTH_ERROR, BAD_LENGTH_ERROR},
        {true, true, true, "CBC", true, 12, BAD_LENGTH_ERROR, BAD_LENGTH_ERROR},
        {true, true, true, "ECB", false, 0, 0, 0},
        {true, true, true, "cbc", true, 0, 0, 0},
        {true, true, true, "CFB8", true, 7, 0, 0},
    };
    for (const auto& c : kCases) {
        Bytes out(16, 0xEE);
        // The key length stays valid even when the key pointer is null, so the null pointer is the
        // one thing wrong with the key.
        const int32_t rc = f.bytes_mode(c.out ? out.data() : nullptr, c.in ? in.data() : nullptr, c.length,
                                        c.key ? key.data() : nullptr, klen(), 1, c.mode, c.iv ? kIv.data() : nullptr);
        EXPECT_EQ(rc, f.mode_first ? c.expect_mode_first : c.expect)
            << f.name << " mode " << (c.mode ? c.mode : "(null)") << " length " << c.length;
        // A rejected call and a call with length zero must both leave the output alone. The CFB8
        // row succeeds with seven bytes, so it is left out of this check.
        if (rc != 0 || c.length == 0) {
            EXPECT_EQ(out, Bytes(16, 0xEE)) << "output touched";
        }
    }
}

TEST_P(Block8Family, TextErrors) {
    // Thirty-two digits are 16 bytes, two whole blocks, so rows that use this input fail for their
    // other arguments.
    const std::string iv = hex(kIv), in = std::string(32, '0');
    // Valid hex of a length the family rejects: 114 digits are 57 bytes, one more than Blowfish's
    // maximum of 56, and the others get one byte more than their fixed length, 9 or 25.
    const std::string wrong_key = f.key_length == 16 ? std::string(114, 'A') : key_hex + "00";
    // The input rows separate similar faults. A single digit is TOO_SHORT_ERROR, while three
    // digits or a non-hex character are BAD_FORMAT_ERROR. Fourteen digits are seven bytes, which
    // ECB refuses for their length and CTR accepts. A key that isn't hex gives BAD_KEY_ERROR, but
    // a well-formed key of the wrong size gives BAD_KEY_LEN_ERROR.
    const struct {
        const char* in;
        const char* key;
        const char* mode;
        const char* iv;
        int32_t expect;
    } kCases[] = {
        {"", key_hex.c_str(), "ECB", nullptr, BAD_PARAM_ERROR},
        {nullptr, key_hex.c_str(), "ECB", nullptr, BAD_PARAM_ERROR},
        {in.c_str(), "", "ECB", nullptr, BAD_PARAM_ERROR},
        {in.c_str(), key_hex.c_str(), "", nullptr, BAD_PARAM_ERROR},
        {in.c_str(), key_hex.c_str(), "XYZ", iv.c_str(), BAD_MODE_ERROR},
        {in.c_str(), key_hex.c_str(), "CBC", nullptr, BAD_IV_ERROR},
        {in.c_str(), key_hex.c_str(), "CBC", "", BAD_IV_ERROR},
        {in.c_str(), key_hex.c_str(), "CBC", "1234567890ABCD", BAD_IV_ERROR},
        {in.c_str(), key_hex.c_str(), "OFB", "1234567890ABCDEF00", BAD_IV_ERROR},
        {"0", key_hex.c_str(), "ECB", nullptr, TOO_SHORT_ERROR},
        {"000", key_hex.c_str(), "CTR", iv.c_str(), BAD_FORMAT_ERROR},
        {"00G0", key_hex.c_str(), "CTR", iv.c_str(), BAD_FORMAT_ERROR},
        {in.c_str(), "XYZW", "ECB", nullptr, BAD_KEY_ERROR},
        {in.c_str(), wrong_key.c_str(), "ECB", nullptr, BAD_KEY_LEN_ERROR},
        {"00000000000000", key_hex.c_str(), "ECB", nullptr, BAD_LENGTH_ERROR},
        {"00000000000000", key_hex.c_str(), "CTR", iv.c_str(), 0},
    };
    for (const auto& c : kCases) {
        // Forty characters hold the longest result, 32 digits and the terminator, and the fill
        // shows whether a failing call wrote anything.
        std::string out(40, 'x');
        const int32_t rc = f.hex_mode(out.data(), c.in, c.key, 1, c.mode, c.iv);
        EXPECT_EQ(rc, c.expect) << f.name << " in " << (c.in ? c.in : "(null)") << " mode " << c.mode;
        if (rc != 0) {
            EXPECT_EQ(out, std::string(40, 'x'));
        }
    }
    std::string out(40, 'x');
    // The hex form reports a null output as BAD_PARAM_ERROR, unlike BytesMode and B64Mode, which
    // use NULL_ERROR.
    EXPECT_EQ(f.hex_mode(nullptr, in.c_str(), key_hex.c_str(), 1, "ECB", nullptr), BAD_PARAM_ERROR);
    // B64Mode reports missing and empty arguments as NULL_ERROR in these families.
    const std::string in64 = b64(Bytes(16, 0)), key64 = b64(key), iv64 = b64(kIv);
    EXPECT_EQ(f.b64_mode(nullptr, in64.c_str(), key64.c_str(), 1, "ECB", nullptr), NULL_ERROR);
    EXPECT_EQ(f.b64_mode(out.data(), "", key64.c_str(), 1, "ECB", nullptr), NULL_ERROR);
    EXPECT_EQ(f.b64_mode(out.data(), in64.c_str(), nullptr, 1, "ECB", nullptr), NULL_ERROR);
    EXPECT_EQ(f.b64_mode(out.data(), in64.c_str(), key64.c_str(), 1, "", nullptr), NULL_ERROR);
    EXPECT_EQ(f.b64_mode(out.data(), in64.c_str(), key64.c_str(), 1, "XYZ", iv64.c_str()), BAD_MODE_ERROR);
    // "AAAA" is valid Base64 but decodes to three bytes, so the IV fails for its length.
    EXPECT_EQ(f.b64_mode(out.data(), in64.c_str(), key64.c_str(), 1, "CBC", "AAAA"), BAD_IV_ERROR);
    // These characters are outside the Base64 alphabet, so the key can't be decoded at all; the
    // next call has a key that decodes but is too long.
    EXPECT_EQ(f.b64_mode(out.data(), in64.c_str(), "!!!!", 1, "ECB", nullptr), BAD_KEY_ERROR);
    EXPECT_EQ(f.b64_mode(out.data(), in64.c_str(), b64(Bytes(f.key_length == 16 ? 57 : f.key_length + 1, 1)).c_str(),
                         1, "ECB", nullptr),
              BAD_KEY_LEN_ERROR);
    // The failing calls since the buffer was filled share it, so one comparison at the end covers
    // them all.
    EXPECT_EQ(out, std::string(40, 'x'));
}

TEST_P(Block8Family, StreamingErrorsAndHandles) {
    // A failed Init kills the previous handle and records its code.
    const int32_t h = f.init(key.data(), klen(), 1, "CBC", kIv.data());
    ASSERT_NE(h, 0);
    EXPECT_EQ(f.init_error(), 0);
    // Init judges the mode before the IV in every family: XYZ without an IV is BAD_MODE_ERROR
    // here, even where BytesMode reports BAD_IV_ERROR. A null key or mode also gets its own code
    // instead of NULL_ERROR.
    const struct {
        bool key;
        const char* mode;
        bool iv;
        int32_t expect;
    } kInit[] = {
        {false, "ECB", false, BAD_KEY_ERROR}, {true, nullptr, true, BAD_MODE_ERROR},
        {true, "XYZ", true, BAD_MODE_ERROR},  {true, "XYZ", false, BAD_MODE_ERROR},
        {true, "OFB", false, BAD_IV_ERROR},
    };
    for (const auto& c : kInit) {
        // Init can only signal failure by returning 0, so the reason has to be fetched from
        // InitError before another Init of the same family replaces it.
        EXPECT_EQ(f.init(c.key ? key.data() : nullptr, klen(), 1, c.mode, c.iv ? kIv.data() : nullptr), 0);
        EXPECT_EQ(f.init_error(), c.expect) << f.name << " " << (c.mode ? c.mode : "(null)");
    }
    Bytes data(8, 1);
    EXPECT_EQ(f.update(h, data.data(), 8), INVALID_HANDLE_ERROR);
    const std::string iv = hex(kIv);
    // The last row is a two-byte key: well-formed for all families, too short for the fixed-key
    // ones, and accepted by Blowfish.
    const struct {
        const char* key;
        const char* mode;
        const char* iv;
        int32_t expect;
    } kInitHex[] = {
        {"", "ECB", nullptr, BAD_PARAM_ERROR},           {nullptr, "ECB", nullptr, BAD_PARAM_ERROR},
        {key_hex.c_str(), "", nullptr, BAD_PARAM_ERROR}, {key_hex.c_str(), "XYZ", iv.c_str(), BAD_MODE_ERROR},
        {key_hex.c_str(), "CBC", "", BAD_IV_ERROR},      {key_hex.c_str(), "CBC", "00", BAD_IV_ERROR},
        {"QQ", "ECB", nullptr, BAD_KEY_ERROR},           {"0011", "ECB", nullptr, f.key_length == 16 ? 0 : BAD_KEY_LEN_ERROR},
    };
    for (const auto& c : kInitHex) {
        const int32_t got = f.init_hex(c.key, 1, c.mode, c.iv);
        EXPECT_EQ(f.init_error(), c.expect) << f.name << " key " << (c.key ? c.key : "(null)") << " " << c.mode;
        // A nonzero handle and a zero code must go together, so callers may test either one.
        EXPECT_EQ(got != 0, c.expect == 0);
    }

    const int32_t live = f.init(key.data(), klen(), 0, "CBC", kIv.data());
    ASSERT_NE(live, 0);
    EXPECT_EQ(f.init_error(), 0);
    Bytes seven(7, 3);
    // None of the failing updates from here on may close the handle; the successful Final further
    // down proves that it survived them.
    EXPECT_EQ(f.update(live, nullptr, 8), NULL_ERROR);
    EXPECT_EQ(f.update(live, data.data(), -1), BAD_PARAM_ERROR);
    EXPECT_EQ(f.update(0, data.data(), 8), INVALID_HANDLE_ERROR);
    // A nonzero value next to the live handle is refused too, so the handle must match and not
    // merely be nonzero.
    EXPECT_EQ(f.update(live + 1, data.data(), 8), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.update(live, seven.data(), 7), BAD_LENGTH_ERROR);
    // A refused length leaves the data unchanged, which matters because Update would otherwise
    // overwrite it in place.
    EXPECT_EQ(seven, Bytes(7, 3));
    std::string text = "00112233445566";
    EXPECT_EQ(f.update_hex(live, text.data()), BAD_LENGTH_ERROR);
    EXPECT_EQ(text, "00112233445566");
    // Seventeen characters, the last one not a hex digit.
    std::string odd = "0011223344556677X";
    EXPECT_EQ(f.update_hex(live, odd.data()), BAD_FORMAT_ERROR);
    std::string empty;
    // data() of an empty string points at its terminator, so this passes an empty text, not a null
    // pointer.
    EXPECT_EQ(f.update_hex(live, empty.data()), BAD_PARAM_ERROR);
    EXPECT_EQ(f.update_hex(live, nullptr), BAD_PARAM_ERROR);
    // The text is still the seven-byte one that gave BAD_LENGTH_ERROR above, so this also shows
    // that the handle is checked before the length.
    EXPECT_EQ(f.update_hex(0, text.data()), INVALID_HANDLE_ERROR);
    // A handle is only good in the thread that opened it.
    int32_t other = -1;
    // The join comes before other is read, so there is no data race, and the assertion itself runs
    // in the main thread.
    std::thread([&] { other = f.update(live, data.data(), 8); }).join();
    EXPECT_EQ(other, INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.final(live), 0);
    EXPECT_EQ(f.final(live), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.update(live, data.data(), 8), INVALID_HANDLE_ERROR);
    EXPECT_EQ(f.final(0), INVALID_HANDLE_ERROR);
}

TEST_P(Block8Family, Files) {
    qvtest::TempDir dir;
    const std::string in = dir.file("in"), enc = dir.file("enc"), dec = dir.file("dec");
    for (const char* mode : kModes) {
        // ECB and CBC files are padded to whole blocks; in the remaining modes the output is as
        // long as the input.
        const bool padded = std::string(mode) == "ECB" || std::string(mode) == "CBC";
        for (std::size_t n : {0u, 1u, 7u, 8u, 4096u, 4100u, 8200u}) {
            const Bytes plain = pattern(n, 3);
            dir.write("in", std::string(plain.begin(), plain.end()));
            ASSERT_EQ(f.file(enc.c_str(), in.c_str(), key.data(), klen(), 1, mode, kIv.data()), 0) << mode << " " << n;
            const std::string c = qvtest::read_file(enc);
            // Padding adds one to eight bytes, never none: 7 becomes 8, 8 becomes 16, and 4100
            // becomes 4104.
            EXPECT_EQ(c.size(), padded ? n + 8 - n % 8 : n) << mode << " " << n;
            // The file and the byte functions agree, padding included.
            Bytes want = plain;
            // Each padding byte holds the number of bytes added, so seven bytes get a single 1 and
            // eight bytes get eight 8s. The byte functions don't pad, so the test does it here
            // before calling once().
            if (padded) want.insert(want.end(), 8 - n % 8, static_cast<std::uint8_t>(8 - n % 8));
            EXPECT_EQ(c, std::string(reinterpret_cast<const char*>(once(want, 1, mode).data()), want.size()))
                << mode << " " << n;
            // The file written by the byte-key form is decrypted by the hex form, so the two also
            // check each other.
            ASSERT_EQ(f.file_hex(dec.c_str(), enc.c_str(), key_hex.c_str(), 0, mode, hex(kIv).c_str()), 0) << mode;
            EXPECT_EQ(qvtest::read_file(dec), std::string(plain.begin(), plain.end())) << mode << " " << n;
        }
    }
    // Bad padding, short and cut inputs: an error and no output file.
    const Bytes bad_pad = once(Bytes(8, 9), 1, "ECB");
    // This file decrypts to a block of eight 9s. A padding count of 9 is larger than a block, so
    // decryption must refuse it.
    dir.write("bad", std::string(bad_pad.begin(), bad_pad.end()));
    dir.write("short", "1234567");
    dir.write("cut", "123456789");
    dir.write("empty", "");
    for (const auto& [name, expect] : std::vector<std::pair<std::string, int32_t>>{
             {"bad", DECRYPT_ERROR}, {"short", TOO_SHORT_ERROR}, {"cut", BAD_LENGTH_ERROR}, {"empty", TOO_SHORT_ERROR}}) {
        // An output file from earlier exists before each call, so a failure has to remove it and
        // not just avoid creating one.
        dir.write("old-out", "old");
        EXPECT_EQ(f.file(dir.file("old-out").c_str(), dir.file(name).c_str(), key.data(), klen(), 0, "ECB", nullptr),
                  expect)
            << name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("old-out"))) << name;
    }
    // The output may not be the input.
    dir.write("in", "precious data");
    EXPECT_EQ(f.file(in.c_str(), in.c_str(), key.data(), klen(), 1, "CBC", kIv.data()), BAD_PARAM_ERROR);
    EXPECT_EQ(f.file_hex(in.c_str(), in.c_str(), key_hex.c_str(), 1, "CBC", hex(kIv).c_str()), BAD_PARAM_ERROR);
    EXPECT_EQ(qvtest::read_file(in), "precious data");
    // enc still exists from the loop above, so the next check shows that even a bad mode removes
    // the old output.
    EXPECT_EQ(f.file(enc.c_str(), in.c_str(), key.data(), klen(), 1, "XYZ", kIv.data()), BAD_MODE_ERROR);
    EXPECT_FALSE(std::filesystem::exists(enc));
    EXPECT_EQ(f.file(enc.c_str(), in.c_str(), nullptr, klen(), 1, "ECB", nullptr), NULL_ERROR);
    EXPECT_EQ(f.file(enc.c_str(), in.c_str(), key.data(), klen(), 1, "CBC", nullptr), BAD_IV_ERROR);
    EXPECT_EQ(f.file(enc.c_str(), "", key.data(), klen(), 1, "ECB", nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.file(enc.c_str(), dir.file("missing").c_str(), key.data(), klen(), 1, "ECB", nullptr), OPEN_ERROR);
    // A null IV is BAD_PARAM_ERROR in this form, although File, HexMode and InitHex answer
    // BAD_IV_ERROR. An IV of the wrong length does give BAD_IV_ERROR here.
    EXPECT_EQ(f.file_hex(enc.c_str(), in.c_str(), key_hex.c_str(), 1, "CBC", nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.file_hex(enc.c_str(), in.c_str(), key_hex.c_str(), 1, "CBC", "0011"), BAD_IV_ERROR);
    EXPECT_EQ(f.file_hex(enc.c_str(), in.c_str(), "", 1, "ECB", nullptr), BAD_PARAM_ERROR);
    EXPECT_EQ(f.file_hex(enc.c_str(), in.c_str(), "ZZ", 1, "ECB", nullptr), BAD_KEY_ERROR);
}

// The generator gives names that end in /DES, /TDEA and /BLF instead of an index.
INSTANTIATE_TEST_SUITE_P(Families, Block8Family, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What differs between the families ----

TEST(Block8Slots, EachFamilyHasItsOwnSlot) {
    // One buffer serves all three: DES_Init takes no length and uses a key of 8 bytes, TDEA_Init
    // uses 24, and BLF_Init is told 24.
    const Bytes k24(24, 0x23);
    const int32_t des = DES_Init(k24.data(), 1, "ECB", nullptr);
    const int32_t tdea = TDEA_Init(k24.data(), 1, "ECB", nullptr);
    const int32_t blf = BLF_Init(k24.data(), 24, 1, "ECB", nullptr);
    EXPECT_EQ(DES_InitHex("", 1, "ECB", nullptr), 0);  // fails: kills only the DES_ handle
    EXPECT_EQ(DES_InitError(), BAD_PARAM_ERROR);
    EXPECT_EQ(TDEA_InitError(), 0);
    EXPECT_EQ(BLF_InitError(), 0);
    Bytes block(8, 0);
    EXPECT_EQ(DES_Update(des, block.data(), 8), INVALID_HANDLE_ERROR);
    EXPECT_EQ(TDEA_Update(tdea, block.data(), 8), 0);
    EXPECT_EQ(BLF_Update(blf, block.data(), 8), 0);
    // Handles of different families might have the same number, in which case the TDEA_ call would
    // rightly succeed. Zero is passed then, so the expected error holds either way.
    EXPECT_EQ(TDEA_Update(blf == tdea ? 0 : blf, block.data(), 8), INVALID_HANDLE_ERROR);
    TDEA_Final(tdea);
    BLF_Final(blf);
}

}  // namespace
