// CRC-32 and zlib compression: the CRC_ and ZLIB_ exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bit-at-a-time CRC-32: reflected polynomial 0xEDB88320, all-ones start and final XOR.
std::uint32_t ref_crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The subtraction turns the low bit into a mask: a 1 becomes all ones and the polynomial
        // is XORed in, a 0 becomes zero and the step is a plain shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The complement is the final XOR with all ones. With n of 0 it turns the start value into 0,
    // which the test for half of a one-byte array relies on.
    return ~crc;
}

// Adler-32 as zlib defines it: a is one plus the sum of the bytes, s the sum of the successive
// values of a, both modulo the prime 65521. Empty data gives 1, and a single zero byte gives
// 0x00010001.
std::uint32_t ref_adler32(const Bytes& b) {
    std::uint32_t a = 1, s = 0;
    for (std::uint8_t x : b) {
        a = (a + x) % 65521;
        s = (s + a) % 65521;
    }
    return s << 16 | a;
}

// The exports return the checksum as a signed number with the same 32 bits, so the reference has
// to be converted before comparing.
std::int32_t as_signed(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Text that compresses well: words from a small vocabulary.
Bytes compressible(std::mt19937& rng, std::size_t n) {
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon, ", "zeta; "};
    Bytes b;
    while (b.size() < n) {
        const char* w = words[rng() % 6];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    // The loop may run past n by part of a word, so the last word is cut to reach the exact size.
    b.resize(n);
    return b;
}

// Makes a call that is known to fail so that the last error holds a recognizable value. A failing
// ASSERT leaves this helper but not the test that called it.
void set_last_error_94() {
    ASSERT_EQ(CNV_B64Filter(nullptr, "", 0), -94);
    ASSERT_EQ(API_ErrorCode(), 94);
}

// ---- CRC ----

TEST(Crc, PublishedValues) {
    qvtest::TempDir dir;
    const auto records = qvtest::load_vec("encode/crc32.vec");
    // The fixed count catches a vector file that was cut short or only partly parsed, which would
    // otherwise pass with fewer checks.
    ASSERT_EQ(records.size(), 9u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.where());
        const Bytes in = r.bytes("In");
        const std::int32_t want = as_signed(static_cast<std::uint32_t>(std::stoul(r.text("Crc"), nullptr, 16)));
        EXPECT_EQ(CRC_Bytes(in.data(), static_cast<std::int32_t>(in.size()), 0), want);
        const std::string s(in.begin(), in.end());
        // A C string ends at its first zero byte, so records that contain one can't go through
        // CRC_String.
        if (s.find('\0') == std::string::npos) {
            // The second argument differs from the 0 used in the other calls, and the result must
            // still be the same.
            EXPECT_EQ(CRC_String(s.c_str(), 0xFFFFFFFF), want);
        }
        EXPECT_EQ(CRC_File(dir.write("crc.bin", s).c_str(), 0), want);
    }
    // The check value has its top bit set, so the signed result is negative.
    EXPECT_LT(CRC_String("123456789", 0), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(CRC_String("123456789", 0)), 0xCBF43926u);
}

TEST(Crc, RandomDataAgainstBitwiseReference) {
    std::mt19937 rng(11);
    qvtest::TempDir dir;
    // The sizes lie around word boundaries and around 1024, so full, partial and multiple file
    // blocks are all covered.
    for (std::size_t n : {1u, 2u, 3u, 4u, 7u, 8u, 63u, 1023u, 1024u, 1025u, 2048u, 5000u, 70000u}) {
        SCOPED_TRACE(n);
        const Bytes data = qvtest::random_bytes(rng, n);
        const std::int32_t want = as_signed(ref_crc32(data.data(), n));
        EXPECT_EQ(CRC_Bytes(data.data(), static_cast<std::int32_t>(n), 0), want);
        // The file is read in blocks of 1024 bytes.
        const std::string path = dir.write("r.bin", std::string(data.begin(), data.end()));
        EXPECT_EQ(CRC_File(path.c_str(), 0), want);
        // A prefix shorter than the array.
        EXPECT_EQ(CRC_Bytes(data.data(), static_cast<std::int32_t>(n / 2), 0), as_signed(ref_crc32(data.data(), n / 2)));
    }
}

TEST(Crc, NothingToReadGivesZero) {
    qvtest::TempDir dir;
    const std::uint8_t b[] = {1, 2, 3};
    // Zero is also the CRC of empty data, so a caller can't tell a null pointer, a negative length
    // or a missing file from an empty input by the result.
    EXPECT_EQ(CRC_Bytes(b, 0, 0), 0);
    EXPECT_EQ(CRC_Bytes(nullptr, 3, 0), 0);
    EXPECT_EQ(CRC_Bytes(b, -1, 0), 0);
    EXPECT_EQ(CRC_Bytes(b, INT32_MIN, 0), 0);
    EXPECT_EQ(CRC_String(nullptr, 0), 0);
    EXPECT_EQ(CRC_String("", 0), 0);
    EXPECT_EQ(CRC_File(nullptr, 0), 0);
    EXPECT_EQ(CRC_File(dir.file("missing").c_str(), 0), 0);
    EXPECT_EQ(CRC_File(dir.write("empty", "").c_str(), 0), 0);
}

// ---- ZLIB ----

struct ZlibCase {
    // The first letter selects the data: r for random, z for zeros, anything else for text. The
    // whole word also goes into the test name, so it must be alphanumeric.
    const char* kind;
    std::size_t n;
};

class ZlibRoundTrip : public testing::TestWithParam<ZlibCase> {};

TEST_P(ZlibRoundTrip, SizeQueryEqualsWhatIsWrittenAndInflateInverts) {
    const auto& c = GetParam();
    // The seed depends on the size and kind alone, so a failing case can be repeated with the same
    // data.
    std::mt19937 rng(static_cast<unsigned>(c.n) * 31u + static_cast<unsigned>(c.kind[0]));
    const Bytes data = c.kind[0] == 'r' ? qvtest::random_bytes(rng, c.n) : c.kind[0] == 'z' ? Bytes(c.n, 0) : compressible(rng, c.n);
    const auto n = static_cast<std::int32_t>(c.n);
    const std::uint8_t dummy = 0;
    // data() of an empty vector may be null, and a null input is an error even with length 0, so
    // empty data gets a real address.
    const std::uint8_t* in = c.n ? data.data() : &dummy;

    const std::int32_t need = ZLIB_Deflate(nullptr, 0, in, n);
    ASSERT_GT(need, 0);
    Bytes untouched(4, 0xEE);
    EXPECT_EQ(ZLIB_Deflate(untouched.data(), 0, in, n), need);  // size 0 is a query too
    EXPECT_EQ(untouched, Bytes(4, 0xEE));

    // A large buffer and an exact one both receive `need` bytes.
    Bytes big(c.n + c.n / 100 + 64, 0xEE);
    // This buffer leaves room for incompressible data to grow. The call must return the bytes
    // written, not the capacity.
    EXPECT_EQ(ZLIB_Deflate(big.data(), static_cast<std::int32_t>(big.size()), in, n), need);
    Bytes packed(static_cast<std::size_t>(need));
    ASSERT_EQ(ZLIB_Deflate(packed.data(), need, in, n), need);
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), big.begin()));
    Bytes small(static_cast<std::size_t>(need));
    // Errors come back negated because positive results are lengths.
    EXPECT_EQ(ZLIB_Deflate(small.data(), need - 1, in, n), -SHORT_BUF_ERROR);
    // The bytes are exactly those of zlib's one-call compress().
    Bytes reference(compressBound(static_cast<uLong>(c.n)));
    // compress() reads this as the capacity and overwrites it with the length produced.
    uLongf reference_length = static_cast<uLongf>(reference.size());
    ASSERT_EQ(compress(reference.data(), &reference_length, in, static_cast<uLong>(c.n)), Z_OK);
    reference.resize(reference_length);
    EXPECT_EQ(packed, reference);

    // RFC 1950: header 78 9C (deflate, 32K window, default level), Adler-32 trailer.
    ASSERT_GE(packed.size(), 6u);
    EXPECT_EQ(packed[0], 0x78);
    // The two header bytes read as one number must be a multiple of 31: 0x789C is 30876, or 31
    // times 996.
    EXPECT_EQ(packed[1], 0x9C);
    const std::uint32_t adler = ref_adler32(data);
    // The trailer stores the checksum with its most significant byte first.
    EXPECT_EQ(Bytes(packed.end() - 4, packed.end()),
              (Bytes{static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                     static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)}));

    Bytes back(c.n + 1, 0xEE);
    EXPECT_EQ(ZLIB_Inflate(back.data(), n, packed.data(), need), n);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    // The extra byte lies beyond the size given to Inflate and must keep its fill.
    EXPECT_EQ(back[c.n], 0xEE);
    // One byte too few is a short buffer, also for a one-byte payload and size 0.
    if (c.n >= 1) {
        // For a one-byte payload the size passed is 0, which Deflate treats as a query but Inflate
        // must report as a short buffer.
        EXPECT_EQ(ZLIB_Inflate(back.data(), n - 1, packed.data(), need), -SHORT_BUF_ERROR);
    }
    // Truncated compressed data is reported as corrupt, whatever the output
    // size, including the exact one (the checksum trailer is cut).
    for (int32_t cut = 1; cut <= 5 && cut < need; ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        EXPECT_EQ(ZLIB_Inflate(back.data(), n + 1, packed.data(), need - cut), -CORRUPT_DATA_CODE);
        EXPECT_EQ(ZLIB_Inflate(back.data(), n, packed.data(), need - cut), -CORRUPT_DATA_CODE);
    }
}

// Random data above 16 KiB compresses to more than one counting window.
INSTANTIATE_TEST_SUITE_P(Inputs, ZlibRoundTrip,
                         testing::Values(ZlibCase{"random", 0}, ZlibCase{"random", 1}, ZlibCase{"random", 2},
                                         ZlibCase{"random", 100}, ZlibCase{"random", 16383},
                                         ZlibCase{"random", 16384}, ZlibCase{"random", 40000},
                                         ZlibCase{"random", 300000}, ZlibCase{"text", 1}, ZlibCase{"text", 1000},
                                         ZlibCase{"text", 70000}, ZlibCase{"text", 2000000},
                                         ZlibCase{"zeros", 1}, ZlibCase{"zeros", 5000000}),
                         [](const testing::TestParamInfo<ZlibCase>& info) {
                             return std::string(info.param.kind) + std::to_string(info.param.n);
                         });

TEST(Zlib, CorruptData) {
    // The array has 13 bytes with its terminator, but only the 12 letters and signs are
    // compressed.
    const std::uint8_t text[] = "hello, world";
    std::uint8_t packed[64];
    const std::int32_t n = ZLIB_Deflate(packed, 64, text, 12);
    ASSERT_GT(n, 0);
    std::uint8_t out[64];
    EXPECT_EQ(ZLIB_Inflate(out, 64, packed, n), 12);

    struct Case {
        const char* what;
        int pos;  // byte to change; negative counts from the end
    };
    // Flipping the lowest bit breaks a different check each time: 0x78 becomes 0x79, whose method
    // is no longer deflate, 0x9C becomes 0x9D, so the header is no multiple of 31, and the last
    // byte belongs to the checksum.
    const Case cases[] = {{"not a zlib header", 0}, {"bad header check", 1}, {"bad Adler-32", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t bad[64];
        std::memcpy(bad, packed, static_cast<std::size_t>(n));
        bad[c.pos >= 0 ? c.pos : n + c.pos] ^= 0x01;
        EXPECT_EQ(ZLIB_Inflate(out, 64, bad, n), -CORRUPT_DATA_CODE);
    }
    EXPECT_EQ(ZLIB_Inflate(out, 64, text, 12), -CORRUPT_DATA_CODE);
    // Empty input counts as corrupt data, not as a bad parameter.
    EXPECT_EQ(ZLIB_Inflate(out, 64, packed, 0), -CORRUPT_DATA_CODE);
}

TEST(Zlib, ArgumentErrors) {
    const std::uint8_t in[8] = {};
    std::uint8_t out[64];
    EXPECT_EQ(ZLIB_Deflate(out, 64, nullptr, 8), -NULL_ERROR);
    // The null input is reported even though a null output with size 0 would otherwise be a size
    // query.
    EXPECT_EQ(ZLIB_Deflate(nullptr, 0, nullptr, 0), -NULL_ERROR);
    // Inflate has no size query, so a null output is an error.
    EXPECT_EQ(ZLIB_Inflate(nullptr, 64, in, 8), -NULL_ERROR);
    EXPECT_EQ(ZLIB_Inflate(out, 64, nullptr, 8), -NULL_ERROR);
    // Negative lengths and sizes never reach zlib.
    EXPECT_EQ(ZLIB_Deflate(out, 64, in, -1), -BAD_PARAM_ERROR);
    EXPECT_EQ(ZLIB_Deflate(nullptr, 0, in, INT32_MIN), -BAD_PARAM_ERROR);
    EXPECT_EQ(ZLIB_Deflate(out, -1, in, 8), -BAD_PARAM_ERROR);
    EXPECT_EQ(ZLIB_Inflate(out, 64, in, -8), -BAD_PARAM_ERROR);
    EXPECT_EQ(ZLIB_Inflate(out, -64, in, 8), -BAD_PARAM_ERROR);
}

// CRC_ and ZLIB_ have the plain frame: the last error stays as it was.
TEST(CrcZlib, LastErrorIsLeftAlone) {
    const std::uint8_t in[8] = {};
    std::uint8_t out[4];
    // This has to come first, since the final check looks for its 94 after a mix of failing and
    // successful calls.
    set_last_error_94();
    EXPECT_EQ(CRC_Bytes(nullptr, 1, 0), 0);
    EXPECT_EQ(CRC_File("/nonexistent/file", 0), 0);
    EXPECT_EQ(ZLIB_Deflate(out, 4, in, 8), -SHORT_BUF_ERROR);
    // Eight zero bytes aren't a valid zlib header, so this fails as corrupt before the small
    // buffer matters.
    EXPECT_EQ(ZLIB_Inflate(out, 4, in, 8), -CORRUPT_DATA_CODE);
    EXPECT_EQ(ZLIB_Deflate(out, 4, nullptr, 8), -NULL_ERROR);
    EXPECT_GT(ZLIB_Deflate(nullptr, 0, in, 8), 0);
    EXPECT_EQ(API_ErrorCode(), 94);
}

}  // namespace
