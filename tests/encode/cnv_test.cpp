// Hex and Base64: the internal codecs and the CNV_ exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encode/base64.hpp"
#include "encode/hex.hpp"
#include "platform/cpu.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::uint8_t* u8(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }
std::string str_of(const Bytes& b) { return std::string(b.begin(), b.end()); }
// A non-null pointer to the bytes even when there are none (a null input is an error).
const std::uint8_t* ptr(const Bytes& b) {
    // Static, so the address outlives the call; the byte itself is not meant to be read, as the
    // length passed with it is 0.
    static const std::uint8_t none = 0;
    return b.empty() ? &none : b.data();
}

// ---- Simple references, written independently of the library ----

std::string ref_hex(const Bytes& in, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : in) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Returns 0 to 15 for a digit of either case and -1 for anything else, so callers test the sign to
// tell digits from foreign characters.
int ref_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// All the digits of the text, paired; a lone last digit is dropped.
Bytes ref_hex_lenient(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // A std::string can hold a NUL in the middle, but the library sees a C string that ends
        // there, so the reference has to stop at the same place.
        if (c == '\0') break;
        if (ref_hex_value(c) >= 0) digits += c;
    }
    Bytes out;
    // For "0x1f" the collected digits are "01f": 01 gives one byte and the f has no partner.
    // Writing i + 1 < size avoids the underflow that size - 1 would have on an empty string.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(ref_hex_value(digits[i]) * 16 + ref_hex_value(digits[i + 1])));
    return out;
}

// A character's position is its 6-bit value; the encoder indexes the string and the decoder
// searches it.
const std::string kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ref_b64(const Bytes& in) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // Three bytes form a 24-bit number that is read out in four 6-bit steps. "abc" is
        // 0x616263, which gives 24, 22, 9 and 35, the letters "YWJj".
        const unsigned v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kB64[v >> s & 63];
    }
    // One byte left gives 6 bits and then 2 bits moved up by 4. For "a" (0x61) these are 24 and
    // 16, so the text is "YQ==".
    if (in.size() - i == 1) {
        out += kB64[in[i] >> 2];
        out += kB64[(in[i] & 3) << 4];
        out += "==";
    } else if (in.size() - i == 2) {
        // Two bytes give 6, 6 and 4 bits, the last moved up by 2. For "ab" (0x6162) these are 24,
        // 22 and 8, so the text is "YWI=".
        const unsigned v = in[i] << 8 | in[i + 1];
        out += kB64[v >> 10];
        out += kB64[v >> 4 & 63];
        out += kB64[(v & 15) << 2];
        out += '=';
    }
    return out;
}

// Decodes the alphabet characters before the first '=' or NUL as one bit string.
Bytes ref_b64_decode(const std::string& text) {
    Bytes out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '\0' || c == '=') break;
        const auto pos = kB64.find(c);
        if (pos == std::string::npos) continue;
        // The mask keeps the accumulator from growing. No bit still needed is lost, as at most 12
        // are pending after a character is added.
        acc = (acc << 6 | static_cast<unsigned>(pos)) & 0xFFFFFF;
        bits += 6;
        // Fewer than 8 bits left at the end are dropped: "YQ" has 12 bits and yields one byte,
        // while a lone "Y" has 6 and yields none.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

// ---- Published vectors ----

TEST(CnvVectors, Rfc4648Base64AndBase16) {
    const auto records = qvtest::load_vec("encode/base64.vec");
    // An exact count, so a record lost from the file is noticed.
    ASSERT_EQ(records.size(), 8u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.where());
        const Bytes in = r.bytes("In");
        const std::string b64 = str_of(r.bytes("Base64"));
        const std::string hex = str_of(r.bytes("Hex"));
        const auto len = static_cast<std::int32_t>(in.size());

        // One character of room to spare, so that the empty vector is not a size query.
        std::string text(b64.size() + 2, '#');
        // The size query returns the text length without the NUL, so a caller has to allocate one
        // character more.
        EXPECT_EQ(CNV_B64StrFromBytes(nullptr, 0, ptr(in), len), static_cast<std::int32_t>(b64.size()));
        EXPECT_EQ(CNV_B64StrFromBytes(text.data(), static_cast<std::int32_t>(b64.size() + 1), ptr(in), len),
                  static_cast<std::int32_t>(b64.size()));
        EXPECT_STREQ(text.c_str(), b64.c_str());

        // The spare byte keeps the size at 1 or more; with size 0 the call for the empty vector
        // would be a size query.
        Bytes back(in.size() + 1, 0xEE);
        EXPECT_EQ(CNV_BytesFromB64Str(nullptr, 0, b64.c_str()), len);
        EXPECT_EQ(CNV_BytesFromB64Str(back.data(), static_cast<std::int32_t>(back.size()), b64.c_str()), len);
        // Drops the spare byte so that the vectors compare equal in length.
        back.resize(in.size());
        EXPECT_EQ(back, in);

        std::string htext(hex.size() + 2, '#');
        EXPECT_EQ(CNV_HexStrFromBytes(htext.data(), static_cast<std::int32_t>(hex.size() + 1), ptr(in), len),
                  static_cast<std::int32_t>(hex.size()));
        EXPECT_STREQ(htext.c_str(), hex.c_str());
        Bytes hback(in.size() + 1, 0xEE);
        EXPECT_EQ(CNV_BytesFromHexStr(hback.data(), static_cast<std::int32_t>(hback.size()), hex.c_str()), len);
        hback.resize(in.size());
        EXPECT_EQ(hback, in);
    }
}

// ---- hex_encode and CNV_HexStrFromBytes ----

TEST(HexEncode, EveryByteValueInBothCases) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (const bool upper : {true, false}) {
        // 512 digits for 256 bytes, plus the NUL.
        std::string out(513, '#');
        EXPECT_EQ(quelvor::hex_encode(out.data(), 512, all.data(), all.size(),
                                      upper ? quelvor::HexCase::upper : quelvor::HexCase::lower),
                  512);
        // Comparing through c_str() also checks the terminator: if index 512 still held '#', the
        // text would be one character too long.
        EXPECT_EQ(out.c_str(), ref_hex(all, upper));
    }
}

TEST(HexEncode, ShortOutputHoldsWholeBytesOnly) {
    const std::uint8_t in[] = {0xDE, 0xAD};
    struct Case {
        std::int32_t max_chars;
        std::int32_t result;
        const char* text;
    };
    // max_chars leaves out the NUL and is rounded down to whole bytes, so 5 acts as 4 and 3 as 2.
    // With 1 no byte fits, but the call is not a size query and writes an empty string.
    const Case cases[] = {{4, 4, "DEAD"}, {5, 4, "DEAD"}, {3, 2, "DE"}, {2, 2, "DE"}, {1, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_chars);
        std::string out(8, '#');
        EXPECT_EQ(CNV_HexStrFromBytes(out.data(), c.max_chars, in, 2), c.result);
        EXPECT_STREQ(out.c_str(), c.text);
        EXPECT_EQ(out[static_cast<std::size_t>(c.result) + 1], '#');  // nothing past the NUL
    }
    // Size queries: a null output or max_chars <= 0.
    EXPECT_EQ(CNV_HexStrFromBytes(nullptr, 100, in, 2), 4);
    // The buffer is real here, so it can show that a size query leaves it alone.
    std::string untouched = "####";
    EXPECT_EQ(CNV_HexStrFromBytes(untouched.data(), 0, in, 2), 4);
    EXPECT_EQ(CNV_HexStrFromBytes(untouched.data(), -5, in, 2), 4);
    EXPECT_EQ(untouched, "####");
    EXPECT_EQ(CNV_HexStrFromBytes(nullptr, 0, in, 0), 0);
}

TEST(HexEncode, InternalNullOrNegativeRoomWritesNothing) {
    const std::uint8_t in[] = {0x01};
    EXPECT_EQ(quelvor::hex_encode(nullptr, 10, in, 1, quelvor::HexCase::upper), 0);
    char out[2] = {'#', '#'};
    EXPECT_EQ(quelvor::hex_encode(out, -1, in, 1, quelvor::HexCase::upper), 0);
    EXPECT_EQ(out[0], '#');
    // The internal encoder takes a room of 0 as an empty string and writes the NUL, unlike
    // CNV_HexStrFromBytes, where 0 asks for the size.
    EXPECT_EQ(quelvor::hex_encode(out, 0, in, 1, quelvor::HexCase::upper), 0);
    EXPECT_EQ(out[0], '\0');
}

// ---- hex_decode_strict ----

TEST(HexDecodeStrict, Table) {
    struct Case {
        const char* text;
        // Counts the bytes the text stands for, which may be more than were stored, so a caller
        // must compare it with the output size to notice truncation.
        std::size_t result;
        Bytes stored;  // the bytes the output holds afterwards (of 4, initially EE)
    };
    const Case cases[] = {
        {"abCD", 2, {0xAB, 0xCD, 0xEE, 0xEE}},
        {"ABC", 0, {0xEE, 0xEE, 0xEE, 0xEE}},          // odd length: nothing decoded
        {"ABG1", 0, {0xAB, 0xEE, 0xEE, 0xEE}},         // the pair before the bad one stays
        {"", 0, {0xEE, 0xEE, 0xEE, 0xEE}},             // empty looks like a failure
        {"0001FEff", 4, {0x00, 0x01, 0xFE, 0xFF}},
        {"AABBCCDDEEFF", 6, {0xAA, 0xBB, 0xCC, 0xDD}},  // counts the whole text, stores 4
        {"AA BB", 0, {0xEE, 0xEE, 0xEE, 0xEE}},        // no characters are skipped
        {"A A ", 0, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes out(4, 0xEE);
        EXPECT_EQ(quelvor::hex_decode_strict(out.data(), out.size(), c.text), c.result);
        // All four bytes are compared, so the rows also fix what a failed call leaves behind.
        EXPECT_EQ(out, c.stored);
    }
    Bytes out(4, 0xEE);
    EXPECT_EQ(quelvor::hex_decode_strict(nullptr, 4, "AB"), 0u);
    EXPECT_EQ(quelvor::hex_decode_strict(out.data(), 4, nullptr), 0u);
    // With no room the text is still checked and counted, and nothing is stored.
    EXPECT_EQ(quelvor::hex_decode_strict(out.data(), 0, "ABCD"), 2u);
    EXPECT_EQ(out, Bytes(4, 0xEE));
}

TEST(HexDecodeStrict, RejectsEveryNonDigitInEitherPosition) {
    // Starts at 1 because a NUL would shorten the text and not act as a bad character.
    for (int c = 1; c < 256; ++c) {
        const bool digit = ref_hex_value(static_cast<char>(c)) >= 0;
        for (int pos = 0; pos < 2; ++pos) {
            char text[] = "A1B2";
            // Replaces the first or second digit of the second pair, so the first pair is good
            // each time and the result depends on the replaced character alone.
            text[2 + pos] = static_cast<char>(c);
            std::uint8_t out[2];
            EXPECT_EQ(quelvor::hex_decode_strict(out, 2, text), digit ? 2u : 0u) << "byte " << c;
        }
    }
}

// ---- hex_decode_lenient and CNV_BytesFromHexStr ----

TEST(HexDecodeLenient, Table) {
    struct Case {
        const char* text;
        Bytes out;
    };
    // In the last row the literal is split because a hex escape takes in as many hex digits as
    // follow: without the break, "\xff" would swallow the A.
    const Case cases[] = {
        {"de:ad-BE EF", {0xDE, 0xAD, 0xBE, 0xEF}},
        {"ABC", {0xAB}},
        {"", {}},
        {"G", {}},
        {"7", {}},
        {"0x1f", {0x01}},  // the 'x' is skipped, so the digits pair as 01 and a lone f
        {"\r\n12\t34\n", {0x12, 0x34}},
        {"zz\x80\xff" "A\x01" "b", {0xAB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The size query has to agree with the decoding below, since callers use it to allocate.
        EXPECT_EQ(CNV_BytesFromHexStr(nullptr, 0, c.text), static_cast<std::int32_t>(c.out.size()));
        Bytes out(8, 0xEE);
        EXPECT_EQ(CNV_BytesFromHexStr(out.data(), 8, c.text), static_cast<std::int32_t>(c.out.size()));
        Bytes expect = c.out;
        // Padding the expected value with the filler makes the comparison cover the bytes after
        // the result too.
        expect.resize(8, 0xEE);
        EXPECT_EQ(out, expect);
    }
}

TEST(HexDecodeLenient, StopsWhenTheOutputIsFull) {
    Bytes out(4, 0xEE);
    // The return value is the number of bytes stored, not the number the text holds; the size
    // query below gives 4 for the same text. A full buffer is therefore no error.
    EXPECT_EQ(CNV_BytesFromHexStr(out.data(), 2, "DE AD BE EF"), 2);
    EXPECT_EQ(out, (Bytes{0xDE, 0xAD, 0xEE, 0xEE}));
    // Size below 1 is a size query, and writes nothing.
    EXPECT_EQ(CNV_BytesFromHexStr(out.data(), 0, "DE AD BE EF"), 4);
    EXPECT_EQ(CNV_BytesFromHexStr(out.data(), -1, "DE AD BE EF"), 4);
    EXPECT_EQ(out, (Bytes{0xDE, 0xAD, 0xEE, 0xEE}));
}

// ---- base64_encode and CNV_B64StrFromBytes ----

TEST(Base64Encode, Table) {
    struct Case {
        const char* in;
        std::int32_t max_chars;
        const char* text;
    };
    // Only whole groups of four are written: "abcd" with room for 7 gives "YWJj", and with 8 also
    // the padded "ZA==". A padded group is not shortened either, so "a" with room for 3 gives
    // nothing.
    const Case cases[] = {
        {"abc", 4, "YWJj"},      {"ab", 4, "YWI="},       {"a", 4, "YQ=="},        {"a", 3, ""},
        {"abc", 3, ""},          {"abcd", 4, "YWJj"},     {"abcd", 7, "YWJj"},     {"abcd", 8, "YWJjZA=="},
        {"abcde", 8, "YWJjZGU="}, {"abcdef", 7, "YWJj"},   {"abcdef", 100, "YWJjZGVm"}, {"", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " / " + std::to_string(c.max_chars));
        std::string out(16, '#');
        const auto n = static_cast<std::int32_t>(std::strlen(c.in));
        EXPECT_EQ(CNV_B64StrFromBytes(out.data(), c.max_chars, u8(c.in), n),
                  static_cast<std::int32_t>(std::strlen(c.text)));
        EXPECT_STREQ(out.c_str(), c.text);
        // The character after the NUL still has its filler, even in the row that claims room for
        // 100.
        EXPECT_EQ(out[std::strlen(c.text) + 1], '#');
    }
}

TEST(Base64Encode, SizeQuery) {
    const std::uint8_t in[7] = {};
    for (std::int32_t n = 0; n <= 7; ++n) {
        // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters, and 0 bytes give 2 / 3
        // * 4 = 0.
        EXPECT_EQ(CNV_B64StrFromBytes(nullptr, 100, in, n), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(CNV_B64StrFromBytes(nullptr, 0, in, n), (n + 2) / 3 * 4) << n;
    }
    char out[4] = "##";
    EXPECT_EQ(CNV_B64StrFromBytes(out, 0, in, 5), 8);
    EXPECT_EQ(CNV_B64StrFromBytes(out, -1, in, 5), 8);
    EXPECT_STREQ(out, "##");
}

// ---- base64_decode and CNV_BytesFromB64Str ----

TEST(Base64Decode, Table) {
    struct Case {
        const char* text;
        const char* out;
    };
    // Foreign characters are skipped, and these include '-' and '_' of the URL-safe alphabet. The
    // first '=' ends the text, so "YW=Jj" decodes just "YW" and gives "a". A single value after
    // the last group is dropped, as in "YWJjZ".
    const Case cases[] = {
        {"YW\r\nJj", "abc"}, {"YQ==", "a"},        {"YQ", "a"},       {"Y", ""},
        {"YW=Jj", "a"},      {"", ""},             {"=YWJj", ""},     {" Y W J j ", "abc"},
        {"YWJjZA", "abcd"},  {"YWJjZGU", "abcde"}, {"YWJjZ", "abc"},  {"Y-W_J.j", "abc"},
        {"YWI=", "ab"},      {"YWJj\nZGVm\n", "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto expect = static_cast<std::int32_t>(std::strlen(c.out));
        EXPECT_EQ(CNV_BytesFromB64Str(nullptr, 0, c.text), expect);
        Bytes out(10, 0xEE);
        EXPECT_EQ(CNV_BytesFromB64Str(out.data(), 10, c.text), expect);
        EXPECT_EQ(std::string(out.begin(), out.begin() + expect), c.out);
        // One byte past the result must keep its filler, which shows that leftover bits are not
        // stored as an extra byte.
        EXPECT_EQ(out[static_cast<std::size_t>(expect)], 0xEE);
    }
}

TEST(Base64Decode, SmallOutputTakesWholeGroupsOnly) {
    struct Case {
        const char* text;
        std::size_t m;
        const char* out;
    };
    // The room is tested per group, so "YWJjZGU" into 4 bytes gives "abc": one byte is left, but
    // the tail of three values needs two.
    const Case cases[] = {
        {"YWJj", 2, ""},           // a group of four needs three bytes of room
        {"YWJjZGVm", 5, "abc"},    // the second group no longer fits
        {"YWJjZGVm", 6, "abcdef"},
        {"YWJjZA", 3, "abc"},      // full after the first group: the tail is not read
        {"YWJjZA", 4, "abcd"},
        {"YQ", 1, "a"},            // a tail of two values needs one byte of room
        {"YWI", 1, ""},            // a tail of three values needs two, or gives nothing
        {"YWI", 2, "ab"},
        {"YWJjZGU", 4, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.m));
        Bytes out(8, 0xEE);
        // Calls the internal decoder, which takes its room as a size_t and reports the bytes it
        // stored.
        const std::size_t n = quelvor::base64_decode(out.data(), c.m, c.text);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.out);
        // The byte right after the permitted room is checked, which may lie beyond the end of the
        // result.
        EXPECT_EQ(out[c.m], 0xEE);
    }
}

// ---- Filters ----

TEST(Filters, Table) {
    struct Case {
        bool b64;
        std::string in;
        std::int32_t length;
        const char* out;
    };
    // The filters keep letter case and order. The Base64 one also keeps '=', wherever it stands,
    // and drops '-', '_' and '.'. A length of 0 or below is not an error but gives an empty
    // string.
    const Case cases[] = {
        {true, "YW Jj==\n", 8, "YWJj=="},
        {true, "a+b/c=d-e_f.\x80", 13, "a+b/c=def"},
        {true, "YW Jj==\n", 3, "YW"},     // only the first `length` characters
        {false, "de:ad-BE EF", 11, "deadBEEF"},
        {false, "0x1g2G3", 7, "0123"},
        {false, "ABCD", 0, ""},
        {false, "ABCD", -3, ""},
        {true, "ABCD", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " / " + std::to_string(c.length));
        // A filter only drops characters, so the input size plus a NUL is enough room.
        std::string out(c.in.size() + 2, '#');
        const std::int32_t n = c.b64 ? CNV_B64Filter(out.data(), c.in.c_str(), c.length)
                                     : CNV_HexFilter(out.data(), c.in.c_str(), c.length);
        EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(c.out)));
        EXPECT_STREQ(out.c_str(), c.out);
    }
}

// Input and output may be the same buffer, because the kept text does not get ahead of the
// characters already read: 11 characters shrink to 8 in the first case.
TEST(Filters, InPlace) {
    char hex[] = "12 34-ab:CD";
    EXPECT_EQ(CNV_HexFilter(hex, hex, static_cast<std::int32_t>(std::strlen(hex))), 8);
    EXPECT_STREQ(hex, "1234abCD");
    char b64[] = "Zm9v\r\nYmFy\r\n";
    EXPECT_EQ(CNV_B64Filter(b64, b64, static_cast<std::int32_t>(std::strlen(b64))), 8);
    EXPECT_STREQ(b64, "Zm9vYmFy");
}

// A length beyond the text must not make the filter read past its NUL: the text
// sits at the very end of a heap block of its exact size (caught by ASan), and
// the characters after an inner NUL are never kept.
TEST(Filters, StopAtTheTerminatingNul) {
    for (const bool b64 : {false, true}) {
        const char text[] = "AB CD";
        // sizeof counts the NUL, so the block ends right after it and a read one byte further
        // falls outside the allocation.
        auto exact = std::make_unique<char[]>(sizeof text);
        std::memcpy(exact.get(), text, sizeof text);
        std::string out(sizeof text + 1, '#');
        const std::int32_t n = b64 ? CNV_B64Filter(out.data(), exact.get(), 1 << 20)
                                   : CNV_HexFilter(out.data(), exact.get(), 1 << 20);
        // A to D belong to both alphabets and the space to neither, so one expected text serves
        // both filters.
        EXPECT_EQ(n, 4);
        EXPECT_STREQ(out.c_str(), "ABCD");

        // The length 5 covers the characters after the inner NUL, so it is the NUL and not the
        // length that ends the text here.
        const char inner[] = "AB\0CD";
        std::string out2(8, '#');
        EXPECT_EQ(b64 ? CNV_B64Filter(out2.data(), inner, 5) : CNV_HexFilter(out2.data(), inner, 5), 2);
        EXPECT_STREQ(out2.c_str(), "AB");
    }
}

// ---- Errors and the last error ----

TEST(CnvErrors, MissingPointersGiveMinus94AndAreRecorded) {
    const std::uint8_t in[] = {1, 2, 3};
    char text[16];
    std::uint8_t out[16];
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. All of them get the
        // same three buffers and use what they need.
        std::int32_t (*call)(char*, std::uint8_t*, const std::uint8_t*);
    };
    // The rows cover null inputs, null filter outputs and negative lengths. A null output is a
    // size query for the converters but an error for the filters.
    const Case cases[] = {
        {"HexStr null input", [](char* t, std::uint8_t*, const std::uint8_t*) { return CNV_HexStrFromBytes(t, 15, nullptr, 3); }},
        {"HexStr null input, size query", [](char*, std::uint8_t*, const std::uint8_t*) { return CNV_HexStrFromBytes(nullptr, 0, nullptr, 0); }},
        {"HexStr negative length", [](char* t, std::uint8_t*, const std::uint8_t* i) { return CNV_HexStrFromBytes(t, 15, i, -1); }},
        {"B64Str null input", [](char* t, std::uint8_t*, const std::uint8_t*) { return CNV_B64StrFromBytes(t, 15, nullptr, 3); }},
        {"B64Str negative length", [](char*, std::uint8_t*, const std::uint8_t* i) { return CNV_B64StrFromBytes(nullptr, 0, i, -7); }},
        {"BytesFromHex null text", [](char*, std::uint8_t* o, const std::uint8_t*) { return CNV_BytesFromHexStr(o, 16, nullptr); }},
        {"BytesFromHex null text, size query", [](char*, std::uint8_t*, const std::uint8_t*) { return CNV_BytesFromHexStr(nullptr, 0, nullptr); }},
        {"BytesFromB64 null text", [](char*, std::uint8_t* o, const std::uint8_t*) { return CNV_BytesFromB64Str(o, 16, nullptr); }},
        {"HexFilter null input", [](char* t, std::uint8_t*, const std::uint8_t*) { return CNV_HexFilter(t, nullptr, 3); }},
        {"HexFilter null output", [](char*, std::uint8_t*, const std::uint8_t*) { return CNV_HexFilter(nullptr, "AB", 2); }},
        {"B64Filter null input", [](char* t, std::uint8_t*, const std::uint8_t*) { return CNV_B64Filter(t, nullptr, 0); }},
        {"B64Filter null output", [](char*, std::uint8_t*, const std::uint8_t*) { return CNV_B64Filter(nullptr, "AB", 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A successful CNV_ call resets the last error to 0 ...
        ASSERT_EQ(CNV_HexStrFromBytes(text, 15, in, 3), 6);
        EXPECT_EQ(API_ErrorCode(), 0);
        // ... and a failing one records the magnitude, 94.
        EXPECT_EQ(c.call(text, out, in), -94);
        EXPECT_EQ(API_ErrorCode(), 94);
        EXPECT_EQ(API_ErrorCode(), 94);  // reading does not clear it
    }
}

TEST(CnvErrors, EveryExportResetsTheLastError) {
    const std::uint8_t in[] = {1};
    char text[8];
    std::uint8_t out[8];
    // These lambdas capture the local buffers, so they need std::function where the table above
    // manages with plain pointers.
    const std::function<std::int32_t()> calls[] = {
        [&] { return CNV_HexStrFromBytes(text, 7, in, 1); },
        [&] { return CNV_BytesFromHexStr(out, 8, "01"); },
        [&] { return CNV_HexFilter(text, "01", 2); },
        [&] { return CNV_B64StrFromBytes(text, 7, in, 1); },
        [&] { return CNV_BytesFromB64Str(out, 8, "AQ=="); },
        [&] { return CNV_B64Filter(text, "AQ==", 4); },
    };
    for (const auto& call : calls) {
        // Plants an error before each call; without it the 0 checked afterwards could be left over
        // from the call before.
        ASSERT_EQ(CNV_B64Filter(nullptr, "x", 1), -94);
        ASSERT_EQ(API_ErrorCode(), 94);
        // The calls have to succeed, as a failing one would record its own error and not reset the
        // value.
        EXPECT_GE(call(), 0);
        EXPECT_EQ(API_ErrorCode(), 0);
    }
}

// ---- Round trips with random data against the references ----

TEST(CnvRoundTrip, RandomDataOfManyLengths) {
    std::mt19937 rng(20240611);
    std::vector<std::size_t> lengths;
    // Every length up to 130 covers all remainders modulo 3 and both sides of 16, 32, 64 and 128,
    // where block-wise loops hand over to their tails.
    for (std::size_t n = 0; n <= 130; ++n) lengths.push_back(n);
    for (std::size_t n : {255u, 256u, 257u, 1000u, 4095u, 4096u, 65537u}) lengths.push_back(n);
    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        const Bytes data = qvtest::random_bytes(rng, n);
        const auto len = static_cast<std::int32_t>(n);

        const std::string hex = ref_hex(data, true);
        ASSERT_EQ(CNV_HexStrFromBytes(nullptr, 0, ptr(data), len), static_cast<std::int32_t>(hex.size()));
        auto text = std::make_unique<char[]>(hex.size() + 1);  // exact size for ASan
        // max_chars excludes the NUL, so the block of size + 1 is just filled. For length 0 this
        // is a size query that writes nothing, and the zeros from make_unique supply the empty
        // string.
        ASSERT_EQ(CNV_HexStrFromBytes(text.get(), static_cast<std::int32_t>(hex.size()), ptr(data), len),
                  static_cast<std::int32_t>(hex.size()));
        ASSERT_EQ(std::string(text.get()), hex);
        std::string lower(hex.size() + 1, '#');
        quelvor::hex_encode(lower.data(), static_cast<std::int32_t>(hex.size()), data.data(), n,
                            quelvor::HexCase::lower);
        ASSERT_EQ(lower.c_str(), ref_hex(data, false));

        Bytes back(n + 1, 0xEE);
        ASSERT_EQ(CNV_BytesFromHexStr(nullptr, 0, hex.c_str()), len);
        // len + 1 stays above 0 for empty data, so this call really decodes.
        ASSERT_EQ(CNV_BytesFromHexStr(back.data(), len + 1, hex.c_str()), len);
        ASSERT_EQ(Bytes(back.begin(), back.begin() + len), data);
        Bytes strict(n, 0xEE);
        // The strict decoder is given the lower-case text and the lenient one the upper-case text,
        // so both letter cases are read back.
        ASSERT_EQ(quelvor::hex_decode_strict(strict.data(), n, lower.c_str()), n);
        ASSERT_EQ(strict, data);

        const std::string b64 = ref_b64(data);
        ASSERT_EQ(CNV_B64StrFromBytes(nullptr, 0, ptr(data), len), static_cast<std::int32_t>(b64.size()));
        auto b64text = std::make_unique<char[]>(b64.size() + 1);
        // Works like the hex call above: exact room, with the NUL in the extra character.
        ASSERT_EQ(CNV_B64StrFromBytes(b64text.get(), static_cast<std::int32_t>(b64.size()), ptr(data), len),
                  static_cast<std::int32_t>(b64.size()));
        ASSERT_EQ(std::string(b64text.get()), b64);

        ASSERT_EQ(CNV_BytesFromB64Str(nullptr, 0, b64.c_str()), len);
        Bytes b64back(n + 1, 0xEE);
        ASSERT_EQ(CNV_BytesFromB64Str(b64back.data(), len + 1, b64.c_str()), len);
        ASSERT_EQ(Bytes(b64back.begin(), b64back.begin() + len), data);
    }
}

// A short encoder output holds the longest prefix of whole groups (or bytes) of
// the full text that fits, with the padded group only when all of it fits.
TEST(CnvRoundTrip, ShortOutputsArePrefixesOfTheFullText) {
    std::mt19937 rng(7);
    for (std::size_t n = 0; n <= 20; ++n) {
        const Bytes data = qvtest::random_bytes(rng, n);
        const std::string b64 = ref_b64(data);
        const std::string hex = ref_hex(data, true);
        // Up to 32 the Base64 text of 20 bytes (28 characters) can fit completely, while its 40
        // hex digits are still cut.
        for (std::int32_t max = 0; max <= 32; ++max) {
            SCOPED_TRACE(std::to_string(n) + " / " + std::to_string(max));
            std::string out(static_cast<std::size_t>(max) + 1, '#');
            // Integer division gives the whole groups that fit, limited to those that exist: 4
            // bytes encode to 8 characters, so a room of 7 leaves one group.
            const std::size_t groups = std::min<std::size_t>(static_cast<std::size_t>(max) / 4, b64.size() / 4);
            const std::string b64_want = b64.substr(0, groups * 4);
            EXPECT_EQ(quelvor::base64_encode(out.data(), max, data.data(), n),
                      static_cast<std::int32_t>(b64_want.size()));
            // This also holds for a room of 0, because the internal encoders then write the NUL.
            EXPECT_EQ(out.c_str(), b64_want);
            const std::string hex_want = hex.substr(0, std::min<std::size_t>(static_cast<std::size_t>(max) / 2 * 2, hex.size()));
            EXPECT_EQ(quelvor::hex_encode(out.data(), max, data.data(), n, quelvor::HexCase::upper),
                      static_cast<std::int32_t>(hex_want.size()));
            EXPECT_EQ(out.c_str(), hex_want);
        }
    }
}

// Random texts mixing members, '=', and foreign characters: the decoders agree
// with the references, and the counting size queries with the decoders.
TEST(CnvRoundTrip, NoisyTextsDecodeAsTheReferences) {
    std::mt19937 rng(99);
    // '=' appears three times to be drawn more often. The pool has no NUL, so each text is read up
    // to its last character or, for Base64, to the first '='.
    const std::string pool = kB64 + "=== \r\n\t-_.:,\x80\xff\x01" "GgzZ";
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 40, ' ');
        for (auto& c : text) c = pool[rng() % pool.size()];
        SCOPED_TRACE(text);

        const Bytes want_hex = ref_hex_lenient(text);
        EXPECT_EQ(quelvor::hex_decode_lenient_count(text.c_str()), want_hex.size());
        // Big enough for any of these texts: 39 characters give at most 19 bytes as hex and 29 as
        // Base64, so room never limits the result.
        Bytes out(64, 0xEE);
        const std::size_t got = quelvor::hex_decode_lenient(out.data(), out.size(), text.c_str());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got)), want_hex);

        const Bytes want_b64 = ref_b64_decode(text);
        EXPECT_EQ(quelvor::base64_decode_count(text.c_str()), want_b64.size());
        // Reuses the buffer with the hex bytes still in it; the comparison covers no more than the
        // bytes reported as decoded.
        const std::size_t got64 = quelvor::base64_decode(out.data(), out.size(), text.c_str());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got64)), want_b64);
    }
}

// ---- The vector and the portable loops ----

// Each variant the processor offers (the portable loops with every feature
// masked off, then whatever was there at load), over random data and texts of
// many lengths and outputs of many sizes, in buffers of exactly their size so
// that a read or write past either end shows under AddressSanitizer: every
// result is the reference's, cut as the room rules say.
class CnvVariants : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) quelvor::cpu_features_mask_for_tests(quelvor::cpu_features_all());
        else quelvor::cpu_features_mask_for_tests(quelvor::CpuFeatures{});
    }
    // The mask is global, so without the reset it would stay in force for the tests that follow.
    void TearDown() override { quelvor::cpu_features_reset_for_tests(); }
};

// The empty prefix leaves names such as CnvVariants.DecodersMatchTheReferences/Portable.
INSTANTIATE_TEST_SUITE_P(, CnvVariants, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "AtLoad" : "Portable"; });

std::vector<std::size_t> variant_lengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 100; ++n) lengths.push_back(n);
    // Lengths next to multiples of 64 leave either nothing or a short tail after the blocks, and
    // the larger ones keep a block loop running for many rounds.
    for (std::size_t n : {127u, 128u, 129u, 191u, 192u, 193u, 1000u, 4096u, 4099u}) lengths.push_back(n);
    return lengths;
}

// Sizes of room around a full size: none, a few short of it, half, all.
std::vector<std::size_t> rooms(std::size_t full, std::mt19937& rng) {
    // For full = 8 this gives 0, 8, 4, 9 and a random size below 8, and the loop adds 7 down to 3.
    // The test for full > 0 prevents a division by zero; repeated sizes do no harm.
    std::vector<std::size_t> r = {0, full, full / 2, full + 1, full > 0 ? rng() % full : 0};
    // The limit d <= full keeps full - d from wrapping around.
    for (std::size_t d = 1; d <= 5 && d <= full; ++d) r.push_back(full - d);
    return r;
}

// A copy of the text in a buffer of exactly its length and the NUL.
std::unique_ptr<char[]> exact(const std::string& text) {
    auto p = std::make_unique<char[]>(text.size() + 1);
    // Copies by size and not up to the first NUL, so the characters after an inner NUL are there
    // for a decoder to trip over.
    std::memcpy(p.get(), text.c_str(), text.size() + 1);
    return p;
}

TEST_P(CnvVariants, EncodersMatchTheReferences) {
    std::mt19937 rng(31337);
    for (std::size_t n : variant_lengths()) {
        const Bytes data = qvtest::random_bytes(rng, n);
        // Exactly n bytes, so a vector load that reaches past the input is caught.
        auto in = std::make_unique<std::uint8_t[]>(n);
        std::copy(data.begin(), data.end(), in.get());
        const std::string b64 = ref_b64(data);
        const std::string hex_upper = ref_hex(data, true);
        const std::string hex_lower = ref_hex(data, false);
        for (std::size_t room : rooms(b64.size(), rng)) {
            SCOPED_TRACE("base64 of " + std::to_string(n) + " bytes in " + std::to_string(room));
            // The one extra character is for the NUL, which the room does not count.
            auto out = std::make_unique<char[]>(room + 1);
            const std::string want = room >= b64.size() ? b64 : b64.substr(0, room / 4 * 4);
            ASSERT_EQ(quelvor::base64_encode(out.get(), static_cast<std::int32_t>(room), in.get(), n),
                      static_cast<std::int32_t>(want.size()));
            ASSERT_EQ(std::string(out.get()), want);
        }
        for (std::size_t room : rooms(hex_upper.size(), rng)) {
            SCOPED_TRACE("hex of " + std::to_string(n) + " bytes in " + std::to_string(room));
            auto out = std::make_unique<char[]>(room + 1);
            // Rounded down to an even number, as half a byte is never written, and limited to the
            // full text.
            const std::size_t digits = std::min(room / 2 * 2, hex_upper.size());
            // Both letter cases write to the same buffer, and the lower-case run has to replace
            // what the upper-case run left there.
            for (const auto& [letter_case, want] : {std::pair{quelvor::HexCase::upper, hex_upper.substr(0, digits)},
                                                    std::pair{quelvor::HexCase::lower, hex_lower.substr(0, digits)}}) {
                ASSERT_EQ(quelvor::hex_encode(out.get(), static_cast<std::int32_t>(room), in.get(), n, letter_case),
                          static_cast<std::int32_t>(digits));
                ASSERT_EQ(std::string(out.get()), want);
            }
        }
    }
}

// Encoded texts, clean or with a few foreign characters (line ends, spaces,
// bytes above 127, the other alphabet's letters, now and then "=" or a NUL)
// at random places, so that whole blocks and the characters around them both
// occur.
std::string noisy(std::string text, std::mt19937& rng) {
    // The NUL is built with a count because a string made from the literal "\0" would be empty.
    static const std::string kNoise[] = {"\n", "\r\n", " ", "\x80", "\xff", "-", "g", "Z", "=", std::string(1, '\0')};
    // About a quarter of the texts are clean on purpose, and the others get 0 to 5 insertions.
    const std::size_t count = rng() % 4 == 0 ? 0 : rng() % 6;
    for (std::size_t i = 0; i < count; ++i) {
        // Seven draws in eight use the first 8 entries. The last two, '=' and NUL, can end the
        // decoding, so frequent use would leave most texts cut short.
        const std::string& bit = kNoise[rng() % (rng() % 8 == 0 ? 10 : 8)];
        // The position may equal the size, which appends. Empty texts can get noise too, so input
        // without any valid character occurs.
        text.insert(text.size() == 0 ? 0 : rng() % (text.size() + 1), bit);
    }
    return text;
}

TEST_P(CnvVariants, DecodersMatchTheReferences) {
    std::mt19937 rng(4242);
    for (std::size_t n : variant_lengths()) {
        const Bytes data = qvtest::random_bytes(rng, n);
        // Three rounds give the same data different noise, and the hex text a fresh choice of
        // letter case.
        for (int round = 0; round < 3; ++round) {
            const std::string b64_text = noisy(ref_b64(data), rng);
            const std::string hex_text = noisy(ref_hex(data, rng() % 2 == 0), rng);
            const auto b64 = exact(b64_text);
            const auto hex = exact(hex_text);
            // The references take the noisy text itself, not the original data, since an inserted
            // '=' or NUL can cut it and an inserted letter of the alphabet shifts what follows.
            const Bytes b64_full = ref_b64_decode(b64_text);
            const Bytes hex_full = ref_hex_lenient(hex_text);
            for (std::size_t room : rooms(b64_full.size(), rng)) {
                SCOPED_TRACE("base64 '" + b64_text + "' into " + std::to_string(room));
                // Whole groups only, or everything.
                const std::size_t keep = room >= b64_full.size() ? b64_full.size() : room / 3 * 3;
                // Exactly `room` bytes, with none to spare since decoders add no NUL. For room 0
                // the pointer is still not null.
                auto out = std::make_unique<std::uint8_t[]>(room);
                const std::size_t got = quelvor::base64_decode(out.get(), room, b64.get());
                ASSERT_EQ(Bytes(out.get(), out.get() + got), Bytes(b64_full.begin(), b64_full.begin() + keep));
            }
            for (std::size_t room : rooms(hex_full.size(), rng)) {
                SCOPED_TRACE("hex '" + hex_text + "' into " + std::to_string(room));
                // Hex is cut at any byte, unlike Base64 above: with 5 bytes encoded and room for
                // 4, hex keeps 4 and Base64 keeps 3.
                const std::size_t keep = std::min(room, hex_full.size());
                auto out = std::make_unique<std::uint8_t[]>(room);
                const std::size_t got = quelvor::hex_decode_lenient(out.get(), room, hex.get());
                ASSERT_EQ(Bytes(out.get(), out.get() + got), Bytes(hex_full.begin(), hex_full.begin() + keep));
            }
        }
    }
}

}  // namespace
