// HMAC over every digest: published vectors, keys around the block size,
// the incremental HMAC-SHA-1 and the known-answer tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "digest/hmac.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using HmacFn = void (*)(std::uint8_t*, const void*, std::size_t, const void*, std::size_t);

// size is the MAC length and block the hash's input block length, both in bytes; block is the
// limit above which a key is hashed first. option selects the same algorithm in MAC_Bytes and
// HASH_Bytes that fn computes directly.
struct HmacAlgo {
    const char* section;
    std::uint32_t option;
    std::size_t size;
    std::size_t block;
    HmacFn fn;
};

// The section strings must equal the section names in the vector files, since algo_of matches on
// them. SHA-384 and SHA-512 work on 128-byte blocks, the others here on 64.
const HmacAlgo kAlgos[] = {
    {"SHA-1", OPT_HASH_SHA1, 20, 64, quelvor::hmac_sha1},
    {"MD5", OPT_HASH_MD5, 16, 64, quelvor::hmac_md5},
    {"SHA-224", OPT_HASH_SHA224, 28, 64, quelvor::hmac_sha224},
    {"SHA-256", OPT_HASH_SHA256, 32, 64, quelvor::hmac_sha256},
    {"SHA-384", OPT_HASH_SHA384, 48, 128, quelvor::hmac_sha384},
    {"SHA-512", OPT_HASH_SHA512, 64, 128, quelvor::hmac_sha512},
    {"RIPEMD-160", OPT_HASH_RMD160, 20, 64, quelvor::hmac_rmd160},
};

// MAC_Bytes refuses a null key even of length 0, and an empty vector may have one.
const std::uint8_t* nonnull(const Bytes& v) {
    // Static, so the returned pointer stays valid after the call. The byte is never part of a key,
    // because the length passed with it is 0.
    static const std::uint8_t none = 0;
    return v.empty() ? &none : v.data();
}

// Returns null for an unknown section, which check_file turns into a failure naming that section.
const HmacAlgo* algo_of(const std::string& section) {
    for (const HmacAlgo& a : kAlgos)
        if (section == a.section) return &a;
    return nullptr;
}

void check_file(const char* file) {
    const auto records = qvtest::load_vec(file);
    // With no records the loop would check nothing and the test would still pass.
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        SCOPED_TRACE(r.where());
        const HmacAlgo* a = algo_of(r.section);
        ASSERT_NE(a, nullptr) << r.section;
        const Bytes key = r.bytes("Key"), data = r.bytes("Data"), want = r.bytes("Mac");
        // Some vectors publish only the leading bytes of the MAC. Truncate gives their count, and
        // the Mac field must have exactly that length.
        const std::size_t compared = r.has("Truncate") ? static_cast<std::size_t>(r.number("Truncate")) : a->size;
        ASSERT_EQ(want.size(), compared);

        Bytes mac(a->size);
        a->fn(mac.data(), data.data(), data.size(), key.data(), key.size());
        // The full MAC is always computed, and only its published part is compared.
        EXPECT_EQ(qvtest::to_hex(mac.data(), compared), qvtest::to_hex(want));

        // The same through the option interface, into an exact-size buffer.
        Bytes via_option(a->size);
        EXPECT_EQ(MAC_Bytes(via_option.data(), static_cast<int32_t>(via_option.size()), data.data(),
                            static_cast<int32_t>(data.size()), nonnull(key), static_cast<int32_t>(key.size()),
                            a->option),
                  static_cast<int32_t>(a->size));
        // This compares the full length, so bytes beyond a truncated vector are at least checked
        // between the two interfaces.
        EXPECT_EQ(via_option, mac);
    }
}

TEST(Hmac, PublishedVectors) { check_file("digest/hmac.vec"); }

TEST(Hmac, KeysAroundTheBlockSize) { check_file("digest/hmac_edges.vec"); }

// A key longer than the block is used as its digest.
TEST(Hmac, LongKeyEqualsItsDigest) {
    const char data[] = "a message of no importance";
    for (const HmacAlgo& a : kAlgos) {
        SCOPED_TRACE(a.section);
        // For a 64-byte block these are 65 and 131 bytes: the shortest key that must be hashed,
        // and one that is itself longer than two blocks.
        for (std::size_t key_len : {a.block + 1, 2 * a.block + 3}) {
            Bytes key(key_len);
            for (std::size_t i = 0; i < key_len; ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
            // The digest is no longer than the block, so as a key it is used directly and not
            // hashed again. That is why both MACs must agree.
            Bytes key_digest(a.size);
            ASSERT_EQ(HASH_Bytes(key_digest.data(), static_cast<int32_t>(a.size), key.data(),
                                 static_cast<int32_t>(key_len), a.option),
                      static_cast<int32_t>(a.size));
            Bytes with_key(a.size), with_digest(a.size);
            // sizeof data - 1 leaves out the literal's terminator.
            a.fn(with_key.data(), data, sizeof data - 1, key.data(), key.size());
            a.fn(with_digest.data(), data, sizeof data - 1, key_digest.data(), key_digest.size());
            EXPECT_EQ(with_key, with_digest);
        }
    }
}

// The incremental HMAC-SHA-1 gives the one-shot MAC wherever the data is cut.
TEST(HmacSha1Incremental, EverySplitMatchesOneShot) {
    // 150 bytes cover two full 64-byte blocks and part of a third, so the cuts fall before, on and
    // after block edges.
    Bytes data(150);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i ^ 0x5a);
    // An empty key, one of digest length, one of exactly a block, one just above it and one well
    // above: the last two are hashed first.
    for (std::size_t key_len : {0, 20, 64, 65, 100}) {
        Bytes key(key_len, 0x42);
        std::uint8_t want[20];
        quelvor::hmac_sha1(want, data.data(), data.size(), key.data(), key.size());
        // Both ends are included, so at cut 0 the first update is empty and at cut 150 the second
        // one is.
        for (std::size_t cut = 0; cut <= data.size(); ++cut) {
            quelvor::HmacSha1Context ctx;
            quelvor::hmac_sha1_init(ctx, key.data(), key.size());
            quelvor::hmac_sha1_update(ctx, data.data(), cut);
            quelvor::hmac_sha1_update(ctx, data.data() + cut, data.size() - cut);
            std::uint8_t got[20];
            quelvor::hmac_sha1_final(got, ctx);
            ASSERT_EQ(qvtest::to_hex(got, 20), qvtest::to_hex(want, 20)) << "key " << key_len << " cut " << cut;
            // The context holds the key's pads: nothing of it survives.
            const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&ctx);
            // Every byte of the context must be zero, so the count of zero bytes has to equal its
            // size.
            EXPECT_EQ(std::count(raw, raw + sizeof ctx, 0), static_cast<std::ptrdiff_t>(sizeof ctx));
        }
    }
}

TEST(HmacSelfTests, AllPass) {
    // A self-test returns 0 when it passes.
    EXPECT_EQ(quelvor::hmac_sha1_self_test(), 0);
    EXPECT_EQ(quelvor::hmac_md5_self_test(), 0);
    EXPECT_EQ(quelvor::hmac_sha256_self_test(), 0);
    EXPECT_EQ(quelvor::hmac_sha224_self_test(), 0);
    EXPECT_EQ(quelvor::hmac_sha384_self_test(), 0);
    EXPECT_EQ(quelvor::hmac_sha512_self_test(), 0);
}

}  // namespace
