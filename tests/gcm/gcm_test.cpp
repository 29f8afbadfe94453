// AES-GCM: the published test cases and generated ones through both forms of
// the exports, on every GHASH and AES engine this CPU runs; tag lengths; a
// flipped bit anywhere gives -18 and leaves the output untouched; the order
// of every export's argument checks; key handles; the 32-bit counter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cipher/aes.hpp"
#include "gcm/gcm.hpp"
#include "gcm/ghash.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// One record of the vector file, already decoded to bytes. The where field goes into the failure
// trace, so a mismatch names the record it came from.
struct Vector {
    std::string where;
    Bytes key, iv, aad, plain, cipher, tag;
};

// Loads the file anew on each call and keeps its order. The braces fill Vector by position, so the
// columns here must stay in the order of its fields.
std::vector<Vector> vectors() {
    std::vector<Vector> out;
    for (const auto& r : qvtest::load_vec("gcm/gcm.vec"))
        out.push_back({r.where(), r.bytes("Key"), r.bytes("IV"), r.bytes("AAD"), r.bytes("Plain"), r.bytes("Cipher"),
                       r.bytes("Tag")});
    return out;
}

// The exports take signed 32-bit lengths, hence the explicit narrowing; the buffers in these tests
// are far below that limit.
std::int32_t len(const Bytes& b) { return static_cast<std::int32_t>(b.size()); }

// A buffer of at least one byte, so that data() is never null where the
// test means "a buffer of length 0".
Bytes room(std::size_t n, std::uint8_t fill = 0xEE) { return Bytes(n == 0 ? 1 : n, fill); }

// Every combination of the engines this CPU runs; the best ones are put back.
void for_each_engine(const std::function<void(const std::string&)>& body) {
    for (const GhashImpl& g : ghash_impls()) {
        // An engine that cannot be selected is skipped with all its pairings. Two usable GHASH
        // engines and three usable AES engines would give six calls of the body.
        if (!ghash_impl_select(g)) continue;
        for (const AesImpl& a : aes_impls()) {
            if (!aes_impl_select(a)) continue;
            body(std::string(g.name) + "/" + a.name);
        }
    }
    // The selection outlives this function, so it has to be put back for the tests that follow. A
    // fatal assertion in the body only returns from the body, so the loop goes on and these two
    // lines still run.
    ghash_impl_select_best();
    aes_impl_select_best();
}

TEST(Gcm, VectorsThroughOneShotAndKeyHandleInPlaceAndApart) {
    const auto all = vectors();
    // Pins the number of records, so that a file that loads short or empty cannot turn the loops
    // below into a test that checks nothing.
    ASSERT_EQ(all.size(), 28u);
    for_each_engine([&](const std::string& engines) {
        for (const Vector& v : all) {
            SCOPED_TRACE(v.where + " " + engines);
            const std::int32_t n = len(v.plain);
            // For an empty text the buffer has one byte while n stays 0: the call gets a valid
            // pointer with length 0. This is also why the comparisons below take only the first n
            // bytes.
            Bytes out = room(v.plain.size()), tag(16);
            ASSERT_EQ(GCM_Encrypt(out.data(), n, tag.data(), 16, v.plain.data(), n, v.key.data(), len(v.key),
                                  v.iv.data(), len(v.iv), v.aad.data(), len(v.aad), 0),
                      0);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + n), v.cipher);
            EXPECT_EQ(tag, v.tag);
            Bytes back = room(v.plain.size());
            ASSERT_EQ(GCM_Decrypt(back.data(), n, v.cipher.data(), n, v.key.data(), len(v.key), v.iv.data(),
                                  len(v.iv), v.aad.data(), len(v.aad), v.tag.data(), 16, 0),
                      0);
            EXPECT_EQ(Bytes(back.begin(), back.begin() + n), v.plain);

            // The key-handle form, in place.
            const std::int32_t h = GCM_InitKey(v.key.data(), len(v.key), 0);
            ASSERT_NE(h, 0);
            // The extra byte is a guard behind the text, and it keeps the pointer valid when the
            // text is empty. Input and output are the same buffer in both calls that follow.
            Bytes data = v.plain;
            data.push_back(0xEE);
            // Clears the tag left by the one-shot call; without this the comparison below would
            // pass even if the handle form wrote no tag.
            std::fill(tag.begin(), tag.end(), 0);
            ASSERT_EQ(GCM_NextEncrypt(h, data.data(), n, tag.data(), 16, data.data(), n, v.iv.data(), len(v.iv),
                                      v.aad.data(), len(v.aad)),
                      0);
            EXPECT_EQ(Bytes(data.begin(), data.begin() + n), v.cipher);
            EXPECT_EQ(tag, v.tag);
            // The output length is n + 1 because this export refuses an output length of 0 even
            // for an empty message. It also offers the guard byte as room, so the check on the
            // last byte shows that the text length, not the buffer length, bounds the writing.
            ASSERT_EQ(GCM_NextDecrypt(h, data.data(), n + 1, data.data(), n, v.iv.data(), len(v.iv), v.aad.data(),
                                      len(v.aad), v.tag.data(), 16),
                      0);
            EXPECT_EQ(Bytes(data.begin(), data.begin() + n), v.plain);
            EXPECT_EQ(data.back(), 0xEE);
            EXPECT_EQ(GCM_FinishKey(h), 0);
        }
    });
}

// A one-shot call sets GHASH up for its own message only: one whose IV,
// additional data and text are all short skips the powers of H that long runs
// use. Around that bound (seven and eight blocks and the bytes beside them),
// in each of the three and with partial blocks, the one-shot result is the
// key handle's, which always has the long set-up, and decrypts back.
TEST(Gcm, OneShotEqualsKeyHandleAroundTheShortMessageSetUp) {
    const Bytes key(32, 0x47);
    // Long enough for the longest slice taken below: 300 bytes of text from offset 0, an IV of up
    // to 128 bytes from offset 3 and additional data of up to 200 bytes from offset 7. A longer
    // case needs a larger pool.
    Bytes pool(300);
    // The factor is odd, so the bytes repeat only after 256 positions and a block taken from the
    // wrong place shows up as a different result.
    for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<std::uint8_t>(i * 29 + 5);
    // Seven blocks are 112 bytes and eight are 128. A length of 127 is seven full blocks and 15
    // bytes, which zero padding makes eight, so it lies below the bound in bytes but not in padded
    // blocks.
    struct Case {
        std::size_t iv, aad, text;
    } cases[] = {
        {12, 0, 64},   {12, 0, 111},  {12, 0, 112},  {12, 0, 113},  {12, 0, 127},  {12, 0, 128}, {12, 0, 129},
        {12, 127, 1},  {12, 128, 16}, {12, 200, 0},  {127, 0, 16},  {128, 16, 16}, {12, 112, 112},
        {1, 1, 1},     {12, 0, 0},    {60, 127, 127}, {12, 17, 300},
    };
    for_each_engine([&](const std::string& engines) {
        // The handle is made inside the engine loop, so that each pair of engines does its own key
        // set-up instead of working on tables another engine prepared.
        const std::int32_t h = GCM_InitKey(key.data(), 32, 0);
        ASSERT_NE(h, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << engines << ": IV " << c.iv << ", AAD " << c.aad << ", text " << c.text);
            const std::uint8_t* iv = pool.data() + 3;
            const std::uint8_t* aad = pool.data() + 7;
            const auto n = static_cast<std::int32_t>(c.text);
            Bytes want = room(c.text), got = room(c.text), want_tag(16), got_tag(16);
            ASSERT_EQ(GCM_NextEncrypt(h, want.data(), n, want_tag.data(), 16, pool.data(), n, iv,
                                      static_cast<std::int32_t>(c.iv), aad, static_cast<std::int32_t>(c.aad)),
                      0);
            ASSERT_EQ(GCM_Encrypt(got.data(), n, got_tag.data(), 16, pool.data(), n, key.data(), 32, iv,
                                  static_cast<std::int32_t>(c.iv), aad, static_cast<std::int32_t>(c.aad), 0),
                      0);
            // Whole buffers are compared. With no text both hold the single fill byte, so this
            // also holds for the cases of length 0.
            EXPECT_EQ(got, want);
            EXPECT_EQ(got_tag, want_tag);
            Bytes back = room(c.text);
            ASSERT_EQ(GCM_Decrypt(back.data(), n, got.data(), n, key.data(), 32, iv, static_cast<std::int32_t>(c.iv),
                                  aad, static_cast<std::int32_t>(c.aad), got_tag.data(), 16, 0),
                      0);
            // Compares just the text bytes; for a text of length 0 there is nothing to compare and
            // the return value and the tag carry the test.
            EXPECT_EQ(0, std::memcmp(back.data(), pool.data(), c.text));
        }
        EXPECT_EQ(GCM_FinishKey(h), 0);
    });
}

// With no text and no additional data GHASH sees only a length block of zeros, which leaves its
// accumulator at zero. The tag is then the encrypted pre-counter block alone, which plain AES can
// compute without any GCM code.
TEST(Gcm, EmptyInputAndAadGiveTheEncryptedPreCounterBlock) {
    const Bytes key(16, 0x5A), iv = qvtest::from_hex("000102030405060708090a0b");
    // Sized for the longest key: 14 rounds need 15 round keys of four words, 60 in all. The
    // 128-bit key used here fills 44 of them.
    std::uint32_t rk[60];
    // The key size is given in bits here, while the GCM exports take it in bytes.
    const int nr = aes_expand_key(rk, key.data(), 128);
    // For a 12-byte IV the pre-counter block is the IV followed by the 32-bit big-endian number 1;
    // other IV lengths would go through GHASH instead.
    std::uint8_t j0[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 1}, e_j0[16];
    aes_encrypt_block(rk, nr, j0, e_j0);
    Bytes tag(16);
    // No output buffer at all: authentication only.
    ASSERT_EQ(GCM_Encrypt(nullptr, 0, tag.data(), 16, nullptr, 0, key.data(), 16, iv.data(), 12, nullptr, 0, 0), 0);
    EXPECT_EQ(tag, Bytes(e_j0, e_j0 + 16));
    EXPECT_EQ(GCM_Decrypt(nullptr, 0, nullptr, 0, key.data(), 16, iv.data(), 12, nullptr, 0, tag.data(), 16, 0), 0);
}

TEST(Gcm, AuthenticationOnlyTagCoversTheAad) {
    for (const Vector& v : vectors()) {
        // Leaves the records with additional data but no text, where the tag is the whole result
        // and both directions run with null buffers of length 0.
        if (!v.plain.empty() || v.aad.empty()) continue;
        SCOPED_TRACE(v.where);
        Bytes tag(16);
        ASSERT_EQ(GCM_Encrypt(nullptr, 0, tag.data(), 16, nullptr, 0, v.key.data(), len(v.key), v.iv.data(),
                              len(v.iv), v.aad.data(), len(v.aad), 0),
                  0);
        EXPECT_EQ(tag, v.tag);
        EXPECT_EQ(GCM_Decrypt(nullptr, 0, nullptr, 0, v.key.data(), len(v.key), v.iv.data(), len(v.iv), v.aad.data(),
                              len(v.aad), tag.data(), 16, 0),
                  0);
    }
}

// Test Case 4: 60 bytes with AAD.
const Vector& case4() {
    // Built once on first use, so the returned reference stays good for the rest of the program
    // and the file is not read again.
    static const Vector v = [] {
        for (Vector& r : vectors())
            if (r.key.size() == 16 && r.plain.size() == 60 && r.iv.size() == 12) return r;
        // Reached when no record fits. The key is then empty, and the callers check for that
        // before they use the other fields.
        return Vector{};
    }();
    return v;
}

TEST(Gcm, TagLengthsFourToSixteenAndAbove) {
    const Vector& v = case4();
    ASSERT_FALSE(v.key.empty());
    const std::int32_t n = len(v.plain);
    for (const std::int32_t t : {4, 5, 12, 15, 16, 20}) {
        SCOPED_TRACE(t);
        // The export writes at most 16 bytes: a tag length of 20 gives 16, and bytes 16 to 23 of
        // the 24-byte buffer must keep their fill; a tag length of 5 leaves bytes 5 to 23 alone.
        const std::size_t written = t < 16 ? static_cast<std::size_t>(t) : 16;
        Bytes out(60), tag(24, 0xEE);
        ASSERT_EQ(GCM_Encrypt(out.data(), n, tag.data(), t, v.plain.data(), n, v.key.data(), 16, v.iv.data(), 12,
                              v.aad.data(), len(v.aad), 0),
                  0);
        // A shorter tag is the front part of the full one, so the published 16-byte tag serves for
        // each length.
        EXPECT_EQ(Bytes(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(written)),
                  Bytes(v.tag.begin(), v.tag.begin() + static_cast<std::ptrdiff_t>(written)));
        for (std::size_t i = written; i < tag.size(); ++i) EXPECT_EQ(tag[i], 0xEE) << "tag byte " << i;
        // The bytes past the checked ones are never read.
        Bytes given(24, 0x00);
        std::copy(v.tag.begin(), v.tag.begin() + static_cast<std::ptrdiff_t>(written), given.begin());
        Bytes back(60);
        EXPECT_EQ(GCM_Decrypt(back.data(), n, v.cipher.data(), n, v.key.data(), 16, v.iv.data(), 12, v.aad.data(),
                              len(v.aad), given.data(), t, 0),
                  0);
        EXPECT_EQ(back, v.plain);
    }
    // Lengths below four are refused in both directions. The tag handed to decryption is the right
    // one, so the length alone can be the reason, and neither output buffer may change.
    for (const std::int32_t t : {0, 1, 3, -1}) {
        SCOPED_TRACE(t);
        Bytes back(60, 0xEE), tag(16, 0xEE);
        EXPECT_EQ(GCM_Decrypt(back.data(), n, v.cipher.data(), n, v.key.data(), 16, v.iv.data(), 12, v.aad.data(),
                              len(v.aad), v.tag.data(), t, 0),
                  -SHORT_BUF_ERROR);
        EXPECT_EQ(back, Bytes(60, 0xEE));
        EXPECT_EQ(GCM_Encrypt(back.data(), n, tag.data(), t, v.plain.data(), n, v.key.data(), 16, v.iv.data(), 12,
                              v.aad.data(), len(v.aad), 0),
                  -SHORT_BUF_ERROR);
        EXPECT_EQ(back, Bytes(60, 0xEE));
        EXPECT_EQ(tag, Bytes(16, 0xEE));
    }
}

TEST(Gcm, AnyFlippedBitIsRefusedAndReleasesNoPlaintext) {
    const Vector& v = case4();
    ASSERT_FALSE(v.key.empty());
    // One bit to flip: field selects the buffer, byte the position in it, and bit counts from the
    // least significant, so bit 7 is the mask 0x80.
    struct Flip {
        const char* what;
        int field;  // 0 ciphertext, 1 AAD, 2 IV, 3 tag
        std::size_t byte;
        int bit;
    };
    // The positions fit the record from case4: byte 59 is the last of 60 ciphertext bytes, byte 11
    // the last of the IV, and byte 19 needs at least 20 bytes of additional data. Another record
    // would need other positions.
    const Flip flips[] = {{"ciphertext first bit", 0, 0, 7}, {"ciphertext last bit", 0, 59, 0},
                          {"AAD", 1, 19, 3},                 {"IV first byte", 2, 0, 0},
                          {"IV last byte", 2, 11, 7},       {"tag first byte", 3, 0, 0},
                          {"tag last checked byte (of 12)", 3, 11, 5}, {"tag last byte", 3, 15, 7}};
    // One handle serves all the rows. Each must report the decryption error and not an invalid
    // handle, which also shows that a refused message does not end the key.
    const std::int32_t h = GCM_InitKey(v.key.data(), 16, 0);
    ASSERT_NE(h, 0);
    for (const Flip& f : flips) {
        SCOPED_TRACE(f.what);
        // Fresh copies for each row, so that exactly one bit differs from the valid message.
        Bytes c = v.cipher, a = v.aad, iv = v.iv, t = v.tag;
        // The order here gives the field numbers in Flip their meaning; change one and the other
        // has to follow.
        Bytes* field[] = {&c, &a, &iv, &t};
        (*field[f.field])[f.byte] ^= static_cast<std::uint8_t>(1u << f.bit);
        // The row for tag byte 11 uses a 12-byte tag, which makes that byte the last one compared.
        // The other rows check all 16 bytes, so a flip in byte 15 counts.
        const std::int32_t tlen = f.byte == 11 && f.field == 3 ? 12 : 16;
        Bytes out(60, 0xEE);
        EXPECT_EQ(GCM_Decrypt(out.data(), 60, c.data(), 60, v.key.data(), 16, iv.data(), 12, a.data(), len(a),
                              t.data(), tlen, 0),
                  -DECRYPT_ERROR);
        EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(DECRYPT_ERROR));
        EXPECT_EQ(out, Bytes(60, 0xEE));
        EXPECT_EQ(GCM_NextDecrypt(h, out.data(), 60, c.data(), 60, iv.data(), 12, a.data(), len(a), t.data(), tlen),
                  -DECRYPT_ERROR);
        EXPECT_EQ(out, Bytes(60, 0xEE));
        // In place too: the ciphertext stays as it was.
        Bytes in_place = c;
        EXPECT_EQ(GCM_NextDecrypt(h, in_place.data(), 60, in_place.data(), 60, iv.data(), 12, a.data(), len(a),
                                  t.data(), tlen),
                  -DECRYPT_ERROR);
        EXPECT_EQ(in_place, c);
    }
    GCM_FinishKey(h);
}

// ---- The argument checks, in order: each row breaks several arguments and
// expects the first check that applies; a failing call writes nothing.

struct Args {
    // A valid call that a row then damages. The vectors are declared before the pointers because
    // members are initialised in that order and the pointers take their addresses. Pass it by
    // reference: the pointers of a copy would still lead into the original's buffers.
    Bytes key = Bytes(16, 1), iv = Bytes(12, 2), in = Bytes(32, 3), aad = Bytes(5, 4);
    Bytes out = Bytes(40, 0xEE), tag = Bytes(16, 0xEE);
    const std::uint8_t *key_p = key.data(), *iv_p = iv.data(), *in_p = in.data(), *aad_p = aad.data();
    std::uint8_t *out_p = out.data(), *tag_p = tag.data();
    // The output has 8 bytes more than the 32 of input, so the default passes the size check with
    // room to spare. Changing a length here leaves its buffer as it is.
    std::int32_t key_len = 16, iv_len = 12, in_len = 32, aad_len = 5, out_len = 40, tag_len = 16;
    bool untouched() const { return out == Bytes(40, 0xEE) && tag == Bytes(16, 0xEE); }
};

// The expected value is the exact return value: argument errors come back negated, an invalid
// handle as a positive code, success as 0.
struct Row {
    const char* what;
    std::function<void(Args&)> apply;
    std::int32_t expect;
};

// Each row starts from new default arguments, so the damage done by one cannot reach the next.
void expect_rows(const std::vector<Row>& rows, const std::function<std::int32_t(Args&)>& call) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Args a;
        r.apply(a);
        EXPECT_EQ(call(a), r.expect);
        // The last error is the return value without its sign, for negated and positive codes
        // alike. A successful row expects 0, so success must also clear the error the previous row
        // left.
        EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(r.expect < 0 ? -r.expect : r.expect));
        // Successful rows are left out because they write to these buffers or put a valid tag in
        // place of the fill.
        if (r.expect != 0) {
            EXPECT_TRUE(a.untouched());
        }
    }
}

// The ciphertext and tag of the default arguments, so that the decryption
// rows that pass every check succeed.
struct Sealed {
    Bytes cipher, tag;
};

Sealed sealed() {
    Args a;
    Sealed s{Bytes(32), Bytes(16)};
    // A fatal assertion would need a function that returns void, so this one is non-fatal.
    EXPECT_EQ(GCM_Encrypt(s.cipher.data(), 32, s.tag.data(), 16, a.in.data(), 32, a.key.data(), 16, a.iv.data(), 12,
                          a.aad.data(), 5, 0),
              0);
    return s;
}

// Each of these damages a single argument and leaves the rest alone, so they can be combined in
// one row without undoing each other.
auto no_key = [](Args& a) { a.key_p = nullptr; };
auto key_len_0 = [](Args& a) { a.key_len = 0; };
auto no_iv = [](Args& a) { a.iv_p = nullptr; };
auto iv_len_0 = [](Args& a) { a.iv_len = 0; };
// AES keys have 16, 24 or 32 bytes, so 20 is neither zero nor valid and gets past the check for a
// missing key.
auto bad_key_len = [](Args& a) { a.key_len = 20; };
// One byte less than the 32 of input, the nearest length that must fail.
auto short_out = [](Args& a) { a.out_len = 31; };
// One below the shortest tag length accepted, which is four.
auto short_tag = [](Args& a) { a.tag_len = 3; };
auto no_input = [](Args& a) { a.in_p = nullptr; };
auto no_aad = [](Args& a) { a.aad_p = nullptr; };
auto no_out = [](Args& a) { a.out_p = nullptr; };
auto no_tag = [](Args& a) { a.tag_p = nullptr; };

// Makes one change out of several, applied from left to right. The callables are copied into the
// result, so temporary lambdas can be passed.
template <class... F>
std::function<void(Args&)> all(F... f) {
    return [=](Args& a) { (f(a), ...); };
}

// The order these rows fix is key, IV, missing buffers, negative lengths, tag length, key length,
// output size. Tag and output size share one error code, so the key length between them is what
// tells them apart. NextEncryptOrder reuses the table and picks rows by their expected code and by
// texts that begin with "negative output length", so rewording a text can change that test.
const std::vector<Row> kEncryptRows = {
    {"every fault", all(no_key, no_iv, no_out, no_tag, short_tag, bad_key_len), -BAD_KEY_ERROR},
    {"key length 0", all(key_len_0, no_iv), -BAD_KEY_ERROR},
    {"no IV", all(no_iv, no_out, no_tag, bad_key_len), -BAD_IV_ERROR},
    {"IV length 0", all(iv_len_0, short_tag), -BAD_IV_ERROR},
    {"IV length negative", [](Args& a) { a.iv_len = -1; }, -BAD_IV_ERROR},
    {"no output and no tag", all(no_out, no_tag, bad_key_len), -MISSING_POINTER_CODE},
    {"output and tag lengths 0", [](Args& a) { a.out_len = 0, a.tag_len = 0, a.in_len = 0; }, -MISSING_POINTER_CODE},
    {"null input with a length", all(no_input, short_tag), -MISSING_POINTER_CODE},
    {"null AAD with a length", all(no_aad, bad_key_len), -MISSING_POINTER_CODE},
    {"input without an output buffer", all(no_out, bad_key_len), -MISSING_POINTER_CODE},
    {"input with output length 0", [](Args& a) { a.out_len = 0; }, -MISSING_POINTER_CODE},
    {"input with a negative output length", [](Args& a) { a.out_len = -1; }, -MISSING_POINTER_CODE},
    // A negative output length is no 0 here: with a tag length of 0 the
    // checks go on to the tag's and the key length's.
    {"negative output length, tag length 0", [](Args& a) { a.out_len = -1, a.tag_len = 0; }, -SHORT_BUF_ERROR},
    {"negative output length, no tag, key length 20",
     all(no_tag, bad_key_len, [](Args& a) { a.out_len = -1, a.tag_len = 0; }), -BAD_KEY_LEN_ERROR},
    {"negative output length, no tag, no input",
     all(no_tag, no_input, [](Args& a) { a.out_len = -1, a.tag_len = 0, a.in_len = 0; }), 0},
    {"negative input length", [](Args& a) { a.in_len = -1, a.tag_len = 3; }, -BAD_PARAM_ERROR},
    {"negative AAD length", [](Args& a) { a.aad_len = -5; }, -BAD_PARAM_ERROR},
    {"short tag buffer", all(short_tag, bad_key_len, short_out), -SHORT_BUF_ERROR},
    {"tag length 0 with a tag buffer", [](Args& a) { a.tag_len = 0; }, -SHORT_BUF_ERROR},
    {"key length 20", all(bad_key_len, short_out), -BAD_KEY_LEN_ERROR},
    {"output shorter than the input", short_out, -SHORT_BUF_ERROR},
    {"valid", [](Args&) {}, 0},
    {"valid without a tag", all(no_tag), 0},
    {"valid, tag only, no input", [](Args& a) { a.out_p = nullptr, a.out_len = 0, a.in_p = nullptr, a.in_len = 0; }, 0},
};

TEST(GcmChecks, EncryptOrder) {
    expect_rows(kEncryptRows, [](Args& a) {
        return GCM_Encrypt(a.out_p, a.out_len, a.tag_p, a.tag_len, a.in_p, a.in_len, a.key_p, a.key_len, a.iv_p,
                           a.iv_len, a.aad_p, a.aad_len, 0);
    });
}

TEST(GcmChecks, NextEncryptOrder) {
    // The same checks without the key's; the handle comes first.
    std::vector<Row> rows;
    // Taken by value, because the expected code may be changed for the handle form without
    // touching the shared table.
    for (Row r : kEncryptRows) {
        if (r.expect == -BAD_KEY_ERROR) continue;
        // A negative output length counts as 0 here: with a tag length of 0
        // there is nothing to produce.
        if (std::string(r.what).rfind("negative output length", 0) == 0) r.expect = -MISSING_POINTER_CODE;
        // Runs after the change above, and that order matters: the row with a negative output
        // length, no tag and key length 20 first expected the key length error, now expects a
        // missing pointer and is therefore kept.
        if (r.expect != -BAD_KEY_LEN_ERROR) rows.push_back(r);
    }
    // The call below passes no key length, so the damaged value has no effect and the row must
    // succeed.
    rows.push_back({"bad key length is no check here", bad_key_len, 0});
    const Bytes key(16, 1);
    const std::int32_t h = GCM_InitKey(key.data(), 16, 0);
    ASSERT_NE(h, 0);
    expect_rows(rows, [h](Args& a) {
        return GCM_NextEncrypt(h, a.out_p, a.out_len, a.tag_p, a.tag_len, a.in_p, a.in_len, a.iv_p, a.iv_len,
                               a.aad_p, a.aad_len);
    });
    // The other arguments are broken as well, so this code can only come back if the handle is
    // looked at first.
    expect_rows({{"stale handle before everything", all(no_iv, no_out, no_tag), INVALID_HANDLE_ERROR}},
                [h](Args& a) {
                    return GCM_NextEncrypt(h + 1, a.out_p, a.out_len, a.tag_p, a.tag_len, a.in_p, a.in_len, a.iv_p,
                                           a.iv_len, a.aad_p, a.aad_len);
                });
    GCM_FinishKey(h);
}

TEST(GcmChecks, DecryptOrder) {
    const Sealed good = sealed();
    // Unlike encryption, this form checks the output size right after the IV, before the null
    // pointers: a short output with a null input gives the buffer error. The default tag is only
    // fill, so a row that passes the argument checks ends in the decryption error unless it brings
    // the real tag, as the last one does. The 24-byte key row shows this too: its length is
    // accepted and the tag then fails.
    const std::vector<Row> rows = {
        {"every fault", all(no_key, no_iv, short_out, no_out, short_tag, bad_key_len), -BAD_KEY_ERROR},
        {"key length 0", all(key_len_0, no_iv), -BAD_KEY_ERROR},
        {"no IV", all(no_iv, short_out, no_input), -BAD_IV_ERROR},
        {"IV length 0", all(iv_len_0, short_tag), -BAD_IV_ERROR},
        {"output shorter than the input", all(short_out, no_input, short_tag, bad_key_len), -SHORT_BUF_ERROR},
        {"null input with a length", all(no_input, short_tag, bad_key_len), -MISSING_POINTER_CODE},
        {"null AAD with a length", all(no_aad, short_tag), -MISSING_POINTER_CODE},
        {"null tag with a length", all(no_tag, bad_key_len), -MISSING_POINTER_CODE},
        {"null output with input", all(no_out, short_tag), -MISSING_POINTER_CODE},
        {"negative AAD length", [](Args& a) { a.aad_len = -1, a.tag_len = 3; }, -BAD_PARAM_ERROR},
        {"negative input length", [](Args& a) { a.in_len = -1; }, -BAD_PARAM_ERROR},
        {"tag length 3", all(short_tag, bad_key_len), -SHORT_BUF_ERROR},
        {"no tag at all", [](Args& a) { a.tag_p = nullptr, a.tag_len = 0; }, -SHORT_BUF_ERROR},
        {"key length 24 (a different key)", [](Args& a) { a.key_len = 24, a.key = Bytes(24, 1), a.key_p = a.key.data(); },
         -DECRYPT_ERROR},
        {"key length 20", bad_key_len, -BAD_KEY_LEN_ERROR},
        {"wrong tag", [](Args&) {}, -DECRYPT_ERROR},
        {"valid", [good](Args& a) { a.tag = good.tag, a.tag_p = a.tag.data(); }, 0},
    };
    expect_rows(rows, [good](Args& a) {
        // Runs after the row's damage and overwrites the bytes in place. The input pointer is not
        // touched, so a row that made it null keeps it null.
        std::copy(good.cipher.begin(), good.cipher.end(), a.in.begin());
        return GCM_Decrypt(a.out_p, a.out_len, a.in_p, a.in_len, a.key_p, a.key_len, a.iv_p, a.iv_len, a.aad_p,
                           a.aad_len, a.tag_p, a.tag_len, 0);
    });
}

TEST(GcmChecks, NextDecryptOrder) {
    const Sealed good = sealed();
    const Bytes key(16, 1);
    const std::int32_t h = GCM_InitKey(key.data(), 16, 0);
    ASSERT_NE(h, 0);
    // Sets the pointer again after the assignment, since assigning a vector may move its storage.
    auto good_tag = [good](Args& a) { a.tag = good.tag, a.tag_p = a.tag.data(); };
    // The order differs from the one-shot form: missing buffers come before the output size, so a
    // null output that is also too short gives the pointer error. An output length of 0 is refused
    // even for an empty message, which GCM_Decrypt accepts.
    const std::vector<Row> rows = {
        {"no IV", all(no_iv, no_out, short_tag), -BAD_IV_ERROR},
        {"IV length 0", all(iv_len_0, short_out), -BAD_IV_ERROR},
        {"null output", all(no_out, short_out, short_tag), -MISSING_POINTER_CODE},
        {"output length 0", [](Args& a) { a.out_len = 0; }, -MISSING_POINTER_CODE},
        {"output length 0, empty message", [](Args& a) { a.out_len = 0, a.in_len = 0; }, -MISSING_POINTER_CODE},
        {"null input with a length", all(no_input, short_out), -MISSING_POINTER_CODE},
        {"null AAD with a length", all(no_aad, short_tag), -MISSING_POINTER_CODE},
        {"null tag with a length", all(no_tag, short_out), -MISSING_POINTER_CODE},
        {"negative input length", [](Args& a) { a.in_len = -2; }, -BAD_PARAM_ERROR},
        {"output shorter than the input", all(short_out, short_tag), -SHORT_BUF_ERROR},
        {"tag length 3", short_tag, -SHORT_BUF_ERROR},
        {"wrong tag", [](Args&) {}, -DECRYPT_ERROR},
        {"valid", good_tag, 0},
    };
    expect_rows(rows, [h, good](Args& a) {
        std::copy(good.cipher.begin(), good.cipher.end(), a.in.begin());
        return GCM_NextDecrypt(h, a.out_p, a.out_len, a.in_p, a.in_len, a.iv_p, a.iv_len, a.aad_p, a.aad_len, a.tag_p,
                               a.tag_len);
    });
    // 0 is what GCM_InitKey returns on failure, so a caller that ignored the failure ends up here.
    expect_rows({{"handle 0 before everything", all(no_iv, no_out), INVALID_HANDLE_ERROR}}, [](Args& a) {
        return GCM_NextDecrypt(0, a.out_p, a.out_len, a.in_p, a.in_len, a.iv_p, a.iv_len, a.aad_p, a.aad_len, a.tag_p,
                               a.tag_len);
    });
    GCM_FinishKey(h);
}

// ---- Key handles.

TEST(GcmHandles, InitKeyFinishKeyAndTheLastError) {
    const Bytes key(32, 7), iv(12, 1), msg(10, 2);
    Bytes out(10), tag(16);
    // A return of 0 tells only that there is no handle; the reason has to be read from the last
    // error.
    EXPECT_EQ(GCM_InitKey(nullptr, 16, 0), 0);
    EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(BAD_KEY_ERROR));
    // A length of 0 counts as a bad length here, while the one-shot calls report it as a missing
    // key.
    for (const std::int32_t bad : {0, 15, 20, 33, -16}) {
        EXPECT_EQ(GCM_InitKey(key.data(), bad, 0), 0) << bad;
        EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(BAD_KEY_LEN_ERROR)) << bad;
    }
    const std::int32_t first = GCM_InitKey(key.data(), 32, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(API_ErrorCode(), 0u);
    // A thread holds one live key at a time, so this call replaces the first one. The new handle
    // must have another value, or the old one could not be recognised as dead.
    const std::int32_t second = GCM_InitKey(key.data(), 24, 0);
    ASSERT_NE(second, 0);
    ASSERT_NE(second, first);
    // The first key is gone; the second one works.
    EXPECT_EQ(GCM_NextEncrypt(first, out.data(), 10, tag.data(), 16, msg.data(), 10, iv.data(), 12, nullptr, 0),
              INVALID_HANDLE_ERROR);
    EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(INVALID_HANDLE_ERROR));
    EXPECT_EQ(GCM_NextEncrypt(second, out.data(), 10, tag.data(), 16, msg.data(), 10, iv.data(), 12, nullptr, 0), 0);
    EXPECT_EQ(API_ErrorCode(), 0u);
    // Another thread does not see it.
    std::int32_t there = 0;
    // The thread has its own output buffers and is joined before its result is read, so the two
    // threads share no data that is being written.
    std::thread([&] {
        Bytes o(10), t(16);
        there = GCM_NextEncrypt(second, o.data(), 10, t.data(), 16, msg.data(), 10, iv.data(), 12, nullptr, 0);
    }).join();
    EXPECT_EQ(there, INVALID_HANDLE_ERROR);
    // FinishKey: 0, then the handle is dead; a second FinishKey is 64 and
    // leaves the last error alone.
    EXPECT_EQ(GCM_FinishKey(second), 0);
    EXPECT_EQ(GCM_NextEncrypt(second, out.data(), 10, tag.data(), 16, msg.data(), 10, iv.data(), 12, nullptr, 0),
              INVALID_HANDLE_ERROR);
    EXPECT_EQ(GCM_NextDecrypt(second, out.data(), 10, out.data(), 10, iv.data(), 12, nullptr, 0, tag.data(), 16),
              INVALID_HANDLE_ERROR);
    // A successful call, made to bring the last error back to 0. The calls before it left the
    // invalid handle code, which would hide whether FinishKey sets the error itself.
    GCM_Encrypt(out.data(), 10, tag.data(), 16, msg.data(), 10, key.data(), 32, iv.data(), 12, nullptr, 0, 0);
    EXPECT_EQ(API_ErrorCode(), 0u);
    EXPECT_EQ(GCM_FinishKey(second), INVALID_HANDLE_ERROR);
    EXPECT_EQ(GCM_FinishKey(0), INVALID_HANDLE_ERROR);
    EXPECT_EQ(API_ErrorCode(), 0u);
    // A failed InitKey kills the live key too.
    const std::int32_t third = GCM_InitKey(key.data(), 16, 0);
    ASSERT_NE(third, 0);
    // The bad length is refused, yet the earlier key is gone by then: a caller cannot fall back on
    // the old handle after a failed change of key.
    EXPECT_EQ(GCM_InitKey(key.data(), 17, 0), 0);
    EXPECT_EQ(GCM_NextEncrypt(third, out.data(), 10, tag.data(), 16, msg.data(), 10, iv.data(), 12, nullptr, 0),
              INVALID_HANDLE_ERROR);
}

// ---- The counter: the last four bytes of the block count modulo 2^32 and
// the first twelve never change, through every AES engine, and the engine's
// shortcut gives plain AES.

TEST(GcmCounter, Ctr32WrapsInItsLastWordOnlyAndEqualsPlainAes) {
    for (const AesImpl& impl : aes_impls()) {
        // The engine is called directly and not through the selection, so there is nothing to put
        // back afterwards.
        if (!impl.usable()) continue;
        for (const std::size_t key_len : {16u, 24u, 32u}) {
            SCOPED_TRACE(std::string(impl.name) + " key " + std::to_string(key_len));
            Bytes key(key_len);
            for (std::size_t i = 0; i < key_len; ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 1);
            AesContext ctx;
            ASSERT_EQ(aes_init(ctx, 0, key.data(), key_len, nullptr, 1), 0);
            // The last word is FFFFFFFD, so the first data block, one higher, uses FFFFFFFE and
            // the wrap falls inside the run.
            const Bytes j0 = qvtest::from_hex("f0e1d2c3b4a5968778695a4bfffffffd");
            std::uint32_t cache[4];
            std::uint8_t e_j0[16], want[16];
            // Must come before ctr32_xor, which takes the cache filled here together with the same
            // block. It also yields the encrypted pre-counter block, compared with plain AES
            // below.
            impl.ctr32_start(ctx, j0.data(), e_j0, cache);
            aes_encrypt_block(ctx.round_keys, ctx.rounds, j0.data(), want);
            EXPECT_EQ(Bytes(e_j0, e_j0 + 16), Bytes(want, want + 16));
            // Counters FFFFFFFE, FFFFFFFF, 00000000, 00000001 and 5 bytes of 00000002.
            const std::size_t n = 4 * 16 + 5;
            Bytes in(n), out(n);
            for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<std::uint8_t>(i);
            impl.ctr32_xor(ctx, j0.data(), cache, 0xFFFFFFFEu, in.data(), out.data(), n);
            for (std::uint32_t b = 0; b < 5; ++b) {
                Bytes block(j0.begin(), j0.begin() + 12);
                // Unsigned addition wraps as the counter must: for b = 2 the sum is 0. The twelve
                // bytes before it are copied unchanged, so an engine that carried into byte 11
                // would fail from that block on.
                const std::uint32_t c = 0xFFFFFFFEu + b;
                // Appends the counter with its highest byte first: a value of 1 becomes 00 00 00
                // 01.
                for (int s = 24; s >= 0; s -= 8) block.push_back(static_cast<std::uint8_t>(c >> s));
                aes_encrypt_block(ctx.round_keys, ctx.rounds, block.data(), want);
                // The second condition ends the last block early: block 4 starts at byte 64 and
                // stops after five bytes, at 69.
                for (std::size_t i = 0; i < 16 && 16 * b + i < n; ++i)
                    ASSERT_EQ(out[16 * b + i], in[16 * b + i] ^ want[i]) << "block " << b << " byte " << i;
            }
            aes_wipe(&ctx);
        }
    }
}

}  // namespace
