// PKCS #5 / #7 padding of bytes and of hex text: the PAD_ exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quelvor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reference padding: n = B - L mod B bytes of value n.
Bytes ref_pad(const Bytes& in, int block) {
    Bytes out = in;
    // The remainder lies between 0 and block - 1, so n lies between 1 and block and is never 0.
    // Five bytes with block 8 give n = 3, while eight bytes give n = 8, a whole extra block.
    // Unpadding relies on this, because the last byte then holds a count whatever the data was.
    const int n = block - static_cast<int>(in.size() % static_cast<std::size_t>(block));
    out.insert(out.end(), static_cast<std::size_t>(n), static_cast<std::uint8_t>(n));
    return out;
}

// A non-null pointer to the bytes even when there are none.
const std::uint8_t* ptr(const Bytes& b) {
    static const std::uint8_t none = 0;
    // data() of an empty vector may be null, and the unpadding call answers a null input with
    // -NULL_ERROR. The static byte outlives the call and keeps the empty row of the table about
    // its length.
    return b.empty() ? &none : b.data();
}

// The buffer has 40 spare bytes, more than the 16 that the longest padding adds. It is preset to
// 0xEE so that a caller can see where writing stopped. out keeps its full size, so a caller that
// wants just the padded bytes must cut it to the returned length.
std::int32_t pad_bytes(Bytes& out, const Bytes& in, int block) {
    out.assign(in.size() + 40, 0xEE);
    // An empty vector may hand over a null pointer here. Padding accepts that with length 0, so
    // ptr() is not needed as it is in unpad_bytes.
    return PAD_BytesBlock(out.data(), static_cast<std::int32_t>(out.size()), in.data(),
                          static_cast<std::int32_t>(in.size()), block, 0);
}

// One byte more than the input keeps out.data() non-null when the input is empty, so a refusal
// can't come from the output pointer. It also leaves a 0xEE byte behind the longest possible
// result.
std::int32_t unpad_bytes(Bytes& out, const Bytes& in, int block) {
    out.assign(in.size() + 1, 0xEE);
    return PAD_UnpadBytes(out.data(), static_cast<std::int32_t>(out.size()), ptr(in),
                          static_cast<std::int32_t>(in.size()), block, 0);
}

// Leaves a known value in the thread's last error (a failing CNV_ call records 94).
void set_last_error_94() {
    // ASSERT_ macros return from the function they stand in, which is why this helper is void. A
    // failure here is recorded but ends the helper alone, and the calling test goes on.
    ASSERT_EQ(CNV_HexFilter(nullptr, "", 0), -94);
    ASSERT_EQ(API_ErrorCode(), 94);
}

// A row goes through four calls: a size query with a null output, a roomy buffer, a buffer of
// exactly the right size and one that is a byte short.
TEST(PadBytes, Table) {
    struct Case {
        Bytes in;
        int block;
        Bytes out;
    };
    // The expected length is the first multiple of the block that is strictly above the input
    // length: 5 becomes 8, 8 becomes 16 and 0 becomes one full block. The 15-byte row shows the
    // shortest padding, a single byte 1.
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 8, {1, 2, 3, 4, 5, 3, 3, 3}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
        {{}, 16, Bytes(16, 0x10)},
        {{}, 8, Bytes(8, 0x08)},
        {Bytes(15, 0xAB), 16, [] { Bytes b(15, 0xAB); b.push_back(1); return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.size());
        const auto total = static_cast<std::int32_t>(c.out.size());
        EXPECT_EQ(PAD_BytesBlock(nullptr, 0, c.in.data(), static_cast<std::int32_t>(c.in.size()), c.block, 0),
                  total);
        Bytes out;
        EXPECT_EQ(pad_bytes(out, c.in, c.block), total);
        // Filling the expectation up with 0xEE to the buffer's size lets one comparison check both
        // the padded data and that nothing behind it was touched.
        Bytes want = c.out;
        want.resize(out.size(), 0xEE);
        EXPECT_EQ(out, want);

        // Exactly the right size works; one byte less is too small.
        Bytes exact(c.out.size());
        // The last argument has all its bits set here, where the other calls pass 0, and the same
        // result is expected.
        EXPECT_EQ(PAD_BytesBlock(exact.data(), total, c.in.data(), static_cast<std::int32_t>(c.in.size()),
                                 c.block, 0xFFFFFFFF),
                  total);
        EXPECT_EQ(exact, c.out);
        Bytes small(c.out.size(), 0xEE);
        // A result of zero or more is a length, so the error codes come back negated to be told
        // apart from it.
        EXPECT_EQ(PAD_BytesBlock(small.data(), total - 1, c.in.data(), static_cast<std::int32_t>(c.in.size()),
                                 c.block, 0),
                  -SHORT_BUF_ERROR);
        EXPECT_EQ(small, Bytes(c.out.size(), 0xEE));
    }
}

TEST(PadBytes, NullInputIsFineOnlyWhenEmpty) {
    std::uint8_t out[16];
    EXPECT_EQ(PAD_BytesBlock(out, 16, nullptr, 0, 16, 0), 16);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(PAD_BytesBlock(out, 16, nullptr, 1, 16, 0), -NULL_ERROR);
}

TEST(UnpadBytes, Table) {
    struct Case {
        Bytes in;
        int block;
        std::int32_t result;
    };
    // The last byte gives n, which must lie between 1 and the block length, and the last n bytes
    // must all equal it. 4, 4, 4, 4 leaves 8 - 4 = 4 data bytes, while 4, 3, 4, 4 breaks the run.
    // Sixteen 16s are a full padding for block 16 but too large a count for block 8. Lengths 7, 0
    // and 24 (with block 16) are refused as not being a positive multiple of the block.
    const Case cases[] = {
        {{9, 9, 9, 9, 4, 4, 4, 4}, 8, 4},
        {{9, 9, 9, 9, 4, 3, 4, 4}, 8, -DECRYPT_ERROR},
        {{9, 9, 9, 9, 9, 9, 9, 0}, 8, -DECRYPT_ERROR},
        {{9, 9, 9, 9, 9, 9, 9, 9}, 8, -DECRYPT_ERROR},  // 9 > B
        {Bytes(8, 8), 8, 0},
        {Bytes(16, 16), 16, 0},
        {Bytes(16, 16), 8, -DECRYPT_ERROR},
        {{1, 2, 3, 4, 5, 6, 7, 1}, 8, 7},
        {{1, 2, 3, 4, 5, 6, 7}, 8, -BAD_LENGTH_ERROR},
        {{}, 8, -BAD_LENGTH_ERROR},
        {Bytes(24, 2), 16, -BAD_LENGTH_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        Bytes out;
        EXPECT_EQ(unpad_bytes(out, c.in, c.block), c.result);
        if (c.result >= 0)
            EXPECT_TRUE(std::equal(c.in.begin(), c.in.begin() + c.result, out.begin()));
        else
            EXPECT_EQ(out, Bytes(c.in.size() + 1, 0xEE));  // nothing written on failure
    }
}

TEST(UnpadBytes, PointersSizesAndLengths) {
    const Bytes in = {1, 2, 3, 4, 5, 3, 3, 3};
    Bytes out(8, 0xEE);
    EXPECT_EQ(PAD_UnpadBytes(nullptr, 8, in.data(), 8, 8, 0), -NULL_ERROR);  // no size query here
    EXPECT_EQ(PAD_UnpadBytes(out.data(), 8, nullptr, 8, 8, 0), -NULL_ERROR);
    // -8 is a multiple of the block length, so it is the sign that gets this length refused.
    EXPECT_EQ(PAD_UnpadBytes(out.data(), 8, in.data(), -8, 8, 0), -BAD_LENGTH_ERROR);
    // Room is measured against the unpadded length. Four bytes are too few for the five data
    // bytes, yet five are enough below, although the padded input is eight bytes long.
    EXPECT_EQ(PAD_UnpadBytes(out.data(), 4, in.data(), 8, 8, 0), -SHORT_BUF_ERROR);
    EXPECT_EQ(out, Bytes(8, 0xEE));
    EXPECT_EQ(PAD_UnpadBytes(out.data(), 5, in.data(), 8, 8, 0), 5);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{1, 2, 3, 4, 5, 0xEE}));  // no terminator
}

TEST(PadHex, Table) {
    struct Case {
        const char* in;
        int block;
        const char* out;
    };
    // Lengths count characters, two to a byte, without the terminator. Ten digits are 5 bytes, so
    // 3 padding bytes follow as 030303 and the total is 16. The input digits are copied with their
    // case unchanged. None of the paddings here contains a letter; the round trip below checks
    // their case.
    const Case cases[] = {
        {"FFFFFFFFFF", 8, "FFFFFFFFFF030303"},
        {"ab", 8, "ab07070707070707"},
        {"", 8, "0808080808080808"},
        {"", 16, "10101010101010101010101010101010"},
        {"00112233445566778899aabbccddeeff", 16,
         "00112233445566778899aabbccddeeff10101010101010101010101010101010"},
        {"0011223344556677889900", 16, "00112233445566778899000505050505"},
        {"zz", 8, "zz07070707070707"},  // the characters are not examined
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto total = static_cast<std::int32_t>(std::strlen(c.out));
        EXPECT_EQ(PAD_HexBlock(nullptr, 0, c.in, c.block, 0), total);
        // One of the two extra characters takes the terminator, at index total. The other, at
        // total + 1, is a guard that must still be '#' after the successful call.
        std::string out(static_cast<std::size_t>(total) + 2, '#');
        EXPECT_EQ(PAD_HexBlock(out.data(), 0, c.in, c.block, 0), total);  // max_chars 0: a query
        EXPECT_EQ(out, std::string(static_cast<std::size_t>(total) + 2, '#'));
        EXPECT_EQ(PAD_HexBlock(out.data(), total - 1, c.in, c.block, 0), -SHORT_BUF_ERROR);
        // max_chars leaves the terminator out, so a call with total writes total + 1 characters
        // and the buffer must have that room.
        EXPECT_EQ(PAD_HexBlock(out.data(), total, c.in, c.block, 0), total);
        EXPECT_STREQ(out.c_str(), c.out);
        EXPECT_EQ(out[static_cast<std::size_t>(total) + 1], '#');
    }
}

TEST(UnpadHex, Table) {
    struct Case {
        const char* in;
        int block;
        std::int32_t result;
        const char* out;
    };
    // The result counts the characters that remain: 16 digits ending in 030303 are 8 bytes less 3,
    // so 10 characters. An odd number of digits is a format error, while FFFFFF01 has whole bytes
    // but half a block and is a length error. Empty text gives the format code, unlike empty
    // bytes, which give the length code.
    const Case cases[] = {
        {"FFFFFFFFFF030303", 8, 10, "FFFFFFFFFF"},
        {"0808080808080808", 8, 0, ""},
        {"ab07070707070707", 8, 2, "ab"},
        {"00112233445566778899000505050505", 16, 22, "0011223344556677889900"},
        {"000000000000000a0a0a0a0a0a0a0a0a0a", 16, -BAD_LENGTH_ERROR, nullptr},
        {"0000000000000a0a0a0a0a0a0a0a0a0a", 16, 12, "000000000000"},  // lower-case digits
        {"0000000000000A0a0A0a0A0a0A0a0A0a", 16, 12, "000000000000"},
        {"FFFFFFFFFF030403", 8, -DECRYPT_ERROR, nullptr},
        {"FFFFFFFFFFFFFF00", 8, -DECRYPT_ERROR, nullptr},
        {"FFFFFFFFFFFFFF09", 8, -DECRYPT_ERROR, nullptr},
        {"FFFFFFFFFFFFFF0G", 8, -DECRYPT_ERROR, nullptr},  // "0G" reads as 0
        {"FFFFFFFFFFFF1G01", 8, 14, "FFFFFFFFFFFF1G"},      // only the padding is read
        {"FFFFFFFFFFFF1G02", 8, -DECRYPT_ERROR, nullptr},  // "1G" reads as 1, not 2
        {"FFFFFFFFFFFFFF1", 8, -BAD_FORMAT_ERROR, nullptr},
        {"", 8, -BAD_FORMAT_ERROR, nullptr},
        {"FFFFFF01", 8, -BAD_LENGTH_ERROR, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out(40, '#');
        EXPECT_EQ(PAD_UnpadHex(out.data(), 39, c.in, c.block, 0), c.result);
        if (c.out) {
            EXPECT_STREQ(out.c_str(), c.out);
            // Unpadding refuses a null output, so asking for the size takes a real pointer
            // together with max_chars 0.
            std::string query(4, '#');
            EXPECT_EQ(PAD_UnpadHex(query.data(), 0, c.in, c.block, 0), c.result);
            EXPECT_EQ(query, "####");
            // For a result of 0 one less would be -1, which is not a short buffer but a negative
            // one.
            if (c.result > 0) {
                EXPECT_EQ(PAD_UnpadHex(out.data(), c.result - 1, c.in, c.block, 0), -SHORT_BUF_ERROR);
            }
        } else {
            EXPECT_EQ(out, std::string(40, '#'));
        }
    }
    std::string out(8, '#');
    EXPECT_EQ(PAD_UnpadHex(nullptr, 8, "0808080808080808", 8, 0), -NULL_ERROR);
    EXPECT_EQ(PAD_UnpadHex(out.data(), 8, nullptr, 8, 0), -NULL_ERROR);
}

TEST(PadErrors, BlockLengthsOtherThan8And16) {
    std::uint8_t buf[64] = {};
    char text[64] = {};
    for (int b : {0, 1, 4, 7, 9, 12, 15, 17, 24, 32, -8, -16}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(PAD_BytesBlock(buf, 64, buf, 8, b, 0), -BAD_BLK_LEN_ERROR);
        // The buffer holds zeros, which would not pass as padding under a valid block length
        // either, so the expected code also shows that the block length is checked before the
        // content.
        EXPECT_EQ(PAD_UnpadBytes(buf, 64, buf, 32, b, 0), -BAD_BLK_LEN_ERROR);
        EXPECT_EQ(PAD_HexBlock(text, 63, "AB", b, 0), -BAD_BLK_LEN_ERROR);
        EXPECT_EQ(PAD_UnpadHex(text, 63, "0808080808080808", b, 0), -BAD_BLK_LEN_ERROR);
    }
    // The block length is checked before the pointers.
    EXPECT_EQ(PAD_BytesBlock(nullptr, 0, nullptr, 5, 12, 0), -BAD_BLK_LEN_ERROR);
    EXPECT_EQ(PAD_HexBlock(nullptr, 0, nullptr, 12, 0), -BAD_BLK_LEN_ERROR);
}

TEST(PadErrors, OtherArguments) {
    std::uint8_t buf[16] = {};
    char text[16] = {};
    EXPECT_EQ(PAD_BytesBlock(buf, 16, buf, -1, 8, 0), -BAD_PARAM_ERROR);
    EXPECT_EQ(PAD_BytesBlock(nullptr, 0, buf, INT32_MIN, 16, 0), -BAD_PARAM_ERROR);
    // This call has no length argument, so a null pointer cannot stand for an empty input as it
    // can in PAD_BytesBlock. An empty text has to be passed as "".
    EXPECT_EQ(PAD_HexBlock(text, 15, nullptr, 8, 0), -NULL_ERROR);
    EXPECT_EQ(PAD_HexBlock(text, 15, "ABC", 8, 0), -BAD_FORMAT_ERROR);
    EXPECT_EQ(PAD_HexBlock(nullptr, 0, "ABC", 8, 0), -BAD_FORMAT_ERROR);
}

// The padding functions have the plain frame: neither a success nor a failure
// changes the thread's last error.
TEST(PadErrors, LastErrorIsLeftAlone) {
    std::uint8_t buf[32] = {};
    char text[40] = {};
    // A known value has to be in place first. The two successes and two failures that follow would
    // each show up if they cleared it or put their own code there.
    set_last_error_94();
    EXPECT_EQ(PAD_BytesBlock(buf, 32, buf, 3, 8, 0), 8);
    EXPECT_EQ(PAD_UnpadBytes(buf, 32, buf, 7, 8, 0), -BAD_LENGTH_ERROR);
    EXPECT_EQ(PAD_HexBlock(text, 39, "ABC", 8, 0), -BAD_FORMAT_ERROR);
    EXPECT_EQ(PAD_UnpadHex(text, 39, "FFFFFFFFFF030303", 8, 0), 10);
    EXPECT_EQ(API_ErrorCode(), 94);
}

TEST(PadRoundTrip, RandomDataEveryLength) {
    // The fixed seed gives the same data in every run, so a failing length can be reproduced.
    std::mt19937 rng(5);
    for (int block : {8, 16}) {
        // Lengths 0 to 70 pass through all remainders of both block lengths several times,
        // including the exact multiples that gain a whole block.
        for (std::size_t n = 0; n <= 70; ++n) {
            SCOPED_TRACE(std::to_string(block) + " / " + std::to_string(n));
            Bytes data(n);
            for (auto& b : data) b = static_cast<std::uint8_t>(rng());
            const Bytes want = ref_pad(data, block);
            Bytes padded;
            ASSERT_EQ(pad_bytes(padded, data, block), static_cast<std::int32_t>(want.size()));
            // pad_bytes returns its buffer with the spare bytes still on it. For n = 5 and block 8
            // that is 45 bytes, which must be cut to 8 before unpad_bytes takes the vector's size
            // as the input length.
            padded.resize(want.size());
            ASSERT_EQ(padded, want);
            Bytes back;
            ASSERT_EQ(unpad_bytes(back, padded, block), static_cast<std::int32_t>(n));
            back.resize(n);
            ASSERT_EQ(back, data);

            // The same through hex text, in lower case on the way in.
            std::string hex;
            for (std::uint8_t b : data) {
                char two[3];
                std::snprintf(two, sizeof two, "%02x", b);
                hex += two;
            }
            std::string phex(2 * want.size() + 1, '#');
            ASSERT_EQ(PAD_HexBlock(phex.data(), static_cast<std::int32_t>(2 * want.size()), hex.c_str(), block, 0),
                      static_cast<std::int32_t>(2 * want.size()));
            std::string want_hex = hex;
            for (std::size_t i = n; i < want.size(); ++i) {
                char two[3];
                // The padding digits are expected in upper case although the data digits stay
                // lower case: ten padding bytes read 0A, not 0a.
                std::snprintf(two, sizeof two, "%02X", want[i]);
                want_hex += two;
            }
            // Going through c_str() stops at the terminator the call wrote, so the extra character
            // of the buffer stays out of the comparison.
            ASSERT_EQ(phex.c_str(), want_hex);
            // (For n = 0 the room is 0, which makes the call a size query.)
            std::string uhex(hex.size() + 1, '#');
            ASSERT_EQ(PAD_UnpadHex(uhex.data(), static_cast<std::int32_t>(hex.size()), phex.c_str(), block, 0),
                      static_cast<std::int32_t>(hex.size()));
            // With n = 0 the query returns 0 and writes nothing, not even a terminator, so the one
            // '#' is still there.
            ASSERT_EQ(uhex.c_str(), n ? hex : std::string("#"));
        }
    }
}

// Every change to a padding byte, and every wrong padding value, is refused.
TEST(PadRoundTrip, EveryCorruptedPaddingIsRefused) {
    for (int block : {8, 16}) {
        for (int n = 1; n <= block; ++n) {
            // Two blocks leave at least one full block of data in front of the longest padding.
            // The filler 0x5A is 90, above both block lengths, so a data byte can't pass for a
            // padding value.
            Bytes good(static_cast<std::size_t>(2 * block), 0x5A);
            std::fill(good.end() - n, good.end(), static_cast<std::uint8_t>(n));
            Bytes out;
            ASSERT_EQ(unpad_bytes(out, good, block), 2 * block - n);
            for (int pos = 1; pos <= n; ++pos) {
                // The three masks flip the lowest bit, the highest bit and all bits. None of them
                // is zero, so the byte does change.
                for (int delta : {1, 0x80, 0xFF}) {
                    Bytes bad = good;
                    bad[bad.size() - static_cast<std::size_t>(pos)] ^= static_cast<std::uint8_t>(delta);
                    // Changing the last byte may turn it into a valid shorter padding.
                    const int last = bad.back();
                    // The order of the conditions matters: last must be known to be at most block
                    // before bad.end() - last is formed. A changed byte can be as large as 254,
                    // which would put that iterator in front of the vector.
                    const bool still_valid =
                        pos == 1 && last >= 1 && last <= block &&
                        std::all_of(bad.end() - last, bad.end(), [last](std::uint8_t b) { return b == last; });
                    EXPECT_EQ(unpad_bytes(out, bad, block), still_valid ? 2 * block - last : -DECRYPT_ERROR)
                        << "B " << block << " n " << n << " pos " << pos << " delta " << delta;
                }
            }
        }
    }
}

}  // namespace
