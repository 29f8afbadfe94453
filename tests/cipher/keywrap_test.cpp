// Key wrap: the RFC 3394 and RFC 3217 examples through CIPHER_KeyWrap and
// CIPHER_KeyUnwrap (in place too), fresh Triple DES IVs, the size queries,
// every length and option rule in its order, and the zeroed output of a
// failed integrity check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher/keywrap.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// Checks AES and Triple DES key wrapping through the two exports and, where the test must control
// the IV, through the functions beneath them. AES output depends on its inputs alone and is
// compared with the vectors directly, while Triple DES draws an IV and is checked by unwrapping or
// by repeating the wrap with a known one. The tests share one record file, in which the Triple DES
// example is expected last. Buffers that must stay untouched start as 0xEE.
std::int32_t len(const Bytes& b) { return static_cast<std::int32_t>(b.size()); }

// Any length other than 16 or 24 gets the AES-256 option, so callers must pass a real KEK size.
std::uint32_t aes_option(std::size_t kek_len) { return kek_len == 16 ? 0x20 : kek_len == 24 ? 0x30 : 0x40; }

TEST(KeyWrap, Rfc3394VectorsBothWaysAndInPlace) {
    const auto records = qvtest::load_vec("cipher/keywrap.vec");
    // The file also holds the Triple DES example, which is skipped here, so the count at the end
    // proves that all six AES records were really run.
    int seen = 0;
    for (const auto& r : records) {
        if (r.section != "AES") continue;
        ++seen;
        SCOPED_TRACE(r.where());
        const Bytes kek = r.bytes("KEK"), key = r.bytes("Key"), wrapped = r.bytes("Wrapped");
        const std::uint32_t opt = aes_option(kek.size());
        // With a null output the call answers with the size needed and ignores the output length:
        // 0 is passed here and -1 in the unwrap query below.
        EXPECT_EQ(CIPHER_KeyWrap(nullptr, 0, key.data(), len(key), kek.data(), len(kek), opt), len(wrapped));
        Bytes out(wrapped.size() + 3, 0xEE);
        EXPECT_EQ(CIPHER_KeyWrap(out.data(), len(out), key.data(), len(key), kek.data(), len(kek), opt), len(wrapped));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + len(wrapped)), wrapped);
        EXPECT_EQ(out.back(), 0xEE);
        EXPECT_EQ(CIPHER_KeyUnwrap(nullptr, -1, wrapped.data(), len(wrapped), kek.data(), len(kek), opt), len(key));
        Bytes back(key.size());
        EXPECT_EQ(CIPHER_KeyUnwrap(back.data(), len(back), wrapped.data(), len(wrapped), kek.data(), len(kek), opt),
                  len(key));
        EXPECT_EQ(back, key);
        // In place: the key data at the start of a buffer with room for the wrap.
        Bytes buf = key;
        // The wrap is 8 bytes longer than the key, so a 16-byte key needs 24 here. The call is
        // still given the key's own length as its data length.
        buf.resize(wrapped.size());
        EXPECT_EQ(CIPHER_KeyWrap(buf.data(), len(buf), buf.data(), len(key), kek.data(), len(kek), opt), len(wrapped));
        EXPECT_EQ(buf, wrapped);
        EXPECT_EQ(CIPHER_KeyUnwrap(buf.data(), len(buf), buf.data(), len(buf), kek.data(), len(kek), opt), len(key));
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len(key)), key);
    }
    EXPECT_EQ(seen, 6);
}

TEST(KeyWrap, Rfc3217ExampleAndFreshIvs) {
    const auto records = qvtest::load_vec("cipher/keywrap.vec");
    // The test takes the last record without searching, so a record appended after the Triple DES
    // one must stop it here.
    ASSERT_EQ(records.back().section, "TDEA");
    const auto& r = records.back();
    const Bytes kek = r.bytes("KEK"), key = r.bytes("Key"), iv = r.bytes("IV"), wrapped = r.bytes("Wrapped");
    Bytes out(40);
    // The published example fixes the IV, which the export would draw for itself, so the function
    // taking an IV is called. The 40 bytes are the 24 of the key, an 8-byte checksum and the
    // 8-byte IV.
    EXPECT_EQ(tdea_key_wrap_with_iv(out.data(), 40, key.data(), 24, kek.data(), iv.data()), 40);
    EXPECT_EQ(out, wrapped);
    Bytes back(24);
    EXPECT_EQ(CIPHER_KeyUnwrap(back.data(), 24, wrapped.data(), 40, kek.data(), 24, 0x10), 24);
    EXPECT_EQ(back, key);

    // Two wraps differ (a fresh IV each) and both unwrap to the key, the
    // second one in place.
    Bytes first(40), second = key;
    second.resize(40);
    EXPECT_EQ(CIPHER_KeyWrap(first.data(), 40, key.data(), 24, kek.data(), 24, 0x10), 40);
    EXPECT_EQ(CIPHER_KeyWrap(second.data(), 40, second.data(), 24, kek.data(), 24, 0x10), 40);
    EXPECT_NE(first, second);
    for (Bytes* w : {&first, &second}) {
        Bytes k(24);
        EXPECT_EQ(CIPHER_KeyUnwrap(k.data(), 24, w->data(), 40, kek.data(), 24, 0x10), 24);
        EXPECT_EQ(k, key);
    }
    // The key bytes go in as they are: a key without odd parity comes back unchanged.
    const Bytes even(24, 0x00);
    // A zero byte has an even count of one bits; a wrap that forced odd parity would give back
    // 0x01 bytes instead.
    EXPECT_EQ(CIPHER_KeyWrap(first.data(), 40, even.data(), 24, kek.data(), 24, 0x10), 40);
    EXPECT_EQ(CIPHER_KeyUnwrap(back.data(), 24, first.data(), 40, kek.data(), 24, 0x10), 24);
    EXPECT_EQ(back, even);
}

// The Triple DES wrap takes its IV from the source it is given, only once the
// lengths have passed and the size query is answered; a failing source's code
// comes back negated with the output untouched.
int g_draws = 0;
// Gives the fixed bytes A0 to A7 for an 8-byte IV, so a test can repeat the wrap and compare, and
// counts its calls to show when an IV is asked for.
std::int32_t counting_iv(std::uint8_t* iv, std::size_t n) {
    ++g_draws;
    for (std::size_t i = 0; i < n; ++i) iv[i] = static_cast<std::uint8_t>(0xA0 + i);
    return 0;
}
std::int32_t failing_iv(std::uint8_t*, std::size_t) { return PRNG_ERR_FAILURE; }

TEST(KeyWrap, TdeaIvComesFromTheGivenSourceAfterTheChecks) {
    const auto records = qvtest::load_vec("cipher/keywrap.vec");
    const auto& r = records.back();
    const Bytes kek = r.bytes("KEK"), key = r.bytes("Key");
    // The counter is a global, so a repeated run in the same process would start from the old
    // count.
    g_draws = 0;
    Bytes out(40, 0xEE);
    EXPECT_EQ(key_wrap_by_option(nullptr, 0, key.data(), 24, kek.data(), 24, 0x10, true, counting_iv), 40);
    EXPECT_EQ(key_wrap_by_option(out.data(), 40, key.data(), 23, kek.data(), 24, 0x10, true, counting_iv),
              -BAD_LENGTH_ERROR);
    EXPECT_EQ(key_wrap_by_option(out.data(), 39, key.data(), 24, kek.data(), 24, 0x10, true, counting_iv),
              -SHORT_BUF_ERROR);
    // None of the three calls above may spend an IV: a size query, a 23-byte key and an output one
    // byte short.
    EXPECT_EQ(g_draws, 0);
    EXPECT_EQ(key_wrap_by_option(out.data(), 40, key.data(), 24, kek.data(), 24, 0x10, true, failing_iv),
              -PRNG_ERR_FAILURE);
    EXPECT_EQ(out, Bytes(40, 0xEE));

    EXPECT_EQ(key_wrap_by_option(out.data(), 40, key.data(), 24, kek.data(), 24, 0x10, true, counting_iv), 40);
    // Checked before the direct call to counting_iv below, which raises the count to 2.
    EXPECT_EQ(g_draws, 1);
    Bytes iv(8), expected(40);
    counting_iv(iv.data(), iv.size());
    EXPECT_EQ(tdea_key_wrap_with_iv(expected.data(), 40, key.data(), 24, kek.data(), iv.data()), 40);
    EXPECT_EQ(out, expected);
}

// Rows in the order of the checks: each breaks what its name says and, where
// it can, a later rule too.
TEST(KeyWrap, ArgumentRulesInTheirOrder) {
    // The rows near 2^31 claim far more than these 48 bytes. That works because one is refused and
    // the other is a size query, so neither needs the data itself.
    const Bytes kek(32, 0x11), data(48, 0x22);
    struct Row {
        const char* what;
        bool wrap;
        bool null_data, null_kek;
        std::int32_t data_len, kek_len;
        std::uint32_t options;
        std::int32_t out_len;  // -1: a null output (a size query)
        std::int32_t result;
    };
    // The order is null pointers, option, KEK length, data length, size query, output length. The
    // 20-byte AES wrap has only 2 bytes of output yet reports the data length, and the 8-byte one
    // is refused though its null output asks only for a size.
    const Row rows[] = {
        {"null data", true, true, false, 8, 20, 0x50, 48, -NULL_ERROR},
        {"null KEK", false, false, true, 8, 20, 0x50, 48, -NULL_ERROR},
        {"option 0x50", true, false, false, 8, 20, 0x50, 48, -NOT_SUPPORTED_CODE},
        {"option 0x00", false, false, false, 8, 16, 0x0F, 48, -NOT_SUPPORTED_CODE},
        {"AES-128 with a 24-byte KEK", true, false, false, 8, 24, 0x20, 2, -BAD_KEY_LEN_ERROR},
        {"Triple DES with a 16-byte KEK", false, false, false, 8, 16, 0x10, 2, -BAD_KEY_LEN_ERROR},
        {"AES-256 with a negative KEK length", true, false, false, 16, -32, 0x40, 48, -BAD_KEY_LEN_ERROR},
        {"AES wrap of 8 bytes", true, false, false, 8, 16, 0x20, -1, -BAD_LENGTH_ERROR},
        {"AES wrap of 20 bytes", true, false, false, 20, 16, 0x21, 2, -BAD_LENGTH_ERROR},
        {"AES wrap of 0 bytes", true, false, false, 0, 24, 0x30, 48, -BAD_LENGTH_ERROR},
        {"AES wrap of -16 bytes", true, false, false, -16, 32, 0x40, 48, -BAD_LENGTH_ERROR},
        // A wrapped size of 2^31 bytes would not fit the result.
        {"AES wrap of 2^31 - 8 bytes", true, false, false, 0x7FFFFFF8, 16, 0x20, -1, -BAD_LENGTH_ERROR},
        {"AES wrap of 2^31 - 16 bytes, a size query", true, false, false, 0x7FFFFFF0, 16, 0x20, -1, 0x7FFFFFF8},
        {"AES unwrap of 16 bytes", false, false, false, 16, 16, 0x20, -1, -BAD_LENGTH_ERROR},
        {"AES unwrap of 28 bytes", false, false, false, 28, 16, 0x20, 48, -BAD_LENGTH_ERROR},
        {"Triple DES wrap of 16 bytes", true, false, false, 16, 24, 0x10, -1, -BAD_LENGTH_ERROR},
        {"Triple DES unwrap of 48 bytes", false, false, false, 48, 24, 0x10, -1, -BAD_LENGTH_ERROR},
        {"AES wrap, output one byte short", true, false, false, 32, 16, 0x20, 39, -SHORT_BUF_ERROR},
        {"AES unwrap, output one byte short", false, false, false, 40, 16, 0x20, 31, -SHORT_BUF_ERROR},
        {"Triple DES wrap, output 39", true, false, false, 24, 24, 0x10, 39, -SHORT_BUF_ERROR},
        {"Triple DES unwrap, output 23", false, false, false, 40, 24, 0x10, 23, -SHORT_BUF_ERROR},
        {"size query: AES wrap of 32", true, false, false, 32, 16, 0x20, -1, 40},
        {"size query: AES unwrap of 40", false, false, false, 40, 24, 0x30, -1, 32},
        {"size query: Triple DES wrap", true, false, false, 24, 24, 0x10, -1, 40},
        {"size query: Triple DES unwrap", false, false, false, 40, 24, 0x10, -1, 24},
        {"size query with output length 0", true, false, false, 16, 32, 0x40, 0, 24},
        {"option 0x21 is 0x20, bits outside 0xF0 ignored", true, false, false, 16, 16, 0xF21, 48, 24},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Bytes out(48, 0xEE);
        // Only -1 turns into a null pointer; a row with output length 0 keeps its buffer, which
        // covers the second form of size query.
        std::uint8_t* o = r.out_len == -1 ? nullptr : out.data();
        const std::int32_t ol = r.out_len == -1 ? 48 : r.out_len;
        const std::uint8_t* d = r.null_data ? nullptr : data.data();
        const std::uint8_t* k = r.null_kek ? nullptr : kek.data();
        const std::int32_t got = r.wrap ? CIPHER_KeyWrap(o, ol, d, r.data_len, k, r.kek_len, r.options)
                                        : CIPHER_KeyUnwrap(o, ol, d, r.data_len, k, r.kek_len, r.options);
        EXPECT_EQ(got, r.result);
        // Errors are recorded as positive codes, null arguments included, and a success resets the
        // value to 0.
        EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(r.result < 0 ? -r.result : 0));
        // Only a success with a real output may write; in this table that is the last row alone.
        if (r.result < 0 || o == nullptr || ol <= 0) {
            EXPECT_EQ(out, Bytes(48, 0xEE));
        }
    }
}

TEST(KeyWrap, FailedIntegrityCheckZeroesTheWholeOutput) {
    const Bytes kek16(16, 0x0F), kek24(24, 0x3C), key24(24, 0x5A);
    Bytes aes_wrapped(32), tdea_wrapped(40);
    ASSERT_EQ(CIPHER_KeyWrap(aes_wrapped.data(), 32, key24.data(), 24, kek16.data(), 16, 0x20), 32);
    ASSERT_EQ(CIPHER_KeyWrap(tdea_wrapped.data(), 40, key24.data(), 24, kek24.data(), 24, 0x10), 40);
    struct Case {
        const char* what;
        const Bytes* wrapped;
        const Bytes* kek;
        std::uint32_t options;
        std::size_t byte;  // the byte changed; past the end: the KEK's first byte instead
    };
    const Case cases[] = {
        {"AES, integrity register", &aes_wrapped, &kek16, 0x20, 0},
        {"AES, last byte", &aes_wrapped, &kek16, 0x20, 31},
        {"AES, another KEK", &aes_wrapped, &kek16, 0x20, 99},
        {"Triple DES, first byte", &tdea_wrapped, &kek24, 0x10, 0},
        {"Triple DES, byte 20", &tdea_wrapped, &kek24, 0x10, 20},
        {"Triple DES, last byte", &tdea_wrapped, &kek24, 0x10, 39},
        {"Triple DES, another KEK", &tdea_wrapped, &kek24, 0x10, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies, because the later cases and the final unwrap after the loop need the wraps and
        // KEKs intact.
        Bytes w = *c.wrapped, k = *c.kek;
        // The KEK change flips the top bit, so 0x3C becomes 0xBC. In a DES key the lowest bit of
        // each byte is parity and plays no part in the cipher, so flipping that one would not make
        // it another KEK.
        if (c.byte < w.size()) w[c.byte] ^= 0x01;
        else k[0] ^= 0x80;
        Bytes out(48, 0xEE);  // more room than needed: all of it is zeroed
        EXPECT_EQ(CIPHER_KeyUnwrap(out.data(), 48, w.data(), len(w), k.data(), len(k), c.options), -DECRYPT_ERROR);
        // Zeros in place of the 0xEE fill mean the caller gets none of the rejected key data, not
        // even its length from where the writing stopped.
        EXPECT_EQ(out, Bytes(48, 0x00));
        EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(DECRYPT_ERROR));
    }
    // And the untouched forms still unwrap (the last error is reset).
    Bytes out(24);
    EXPECT_EQ(CIPHER_KeyUnwrap(out.data(), 24, aes_wrapped.data(), 32, kek16.data(), 16, 0x20), 24);
    EXPECT_EQ(out, key24);
    EXPECT_EQ(API_ErrorCode(), 0u);
}

}  // namespace
