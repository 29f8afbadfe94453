// The named HMACs, the incremental HMAC-SHA-1 and the HMAC known-answer tests.
#include "digest/hmac.hpp"

#include <cstring>

#include "encode/hex.hpp"

namespace quelvor {

// The named functions fix the digest at compile time and write the full MAC with no truncation, so
// out must have the size shown in its parameter.
void hmac_sha1(std::uint8_t out[20], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Sha1Traits>(out, data, n, key, key_len);
}
void hmac_md5(std::uint8_t out[16], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Md5Traits>(out, data, n, key, key_len);
}
void hmac_sha256(std::uint8_t out[32], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Sha256Traits>(out, data, n, key, key_len);
}
void hmac_sha224(std::uint8_t out[28], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Sha224Traits>(out, data, n, key, key_len);
}
// SHA-384 and SHA-512 work on 128-byte blocks, so a 100-byte key is used as it is here, while
// hmac_sha256 would first replace it by its digest.
void hmac_sha384(std::uint8_t out[48], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Sha384Traits>(out, data, n, key, key_len);
}
void hmac_sha512(std::uint8_t out[64], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Sha512Traits>(out, data, n, key, key_len);
}
void hmac_rmd160(std::uint8_t out[20], const void* data, std::size_t n, const void* key, std::size_t key_len) {
    hmac<Rmd160Traits>(out, data, n, key, key_len);
}

void hmac_sha1_init(HmacSha1Context& ctx, const void* key, std::size_t key_len) {
    std::uint8_t key_digest[kSha1Size];
    // Only a key longer than 64 bytes is hashed. A 64-byte key fills the block exactly, while an
    // 80-byte key becomes 20 digest bytes followed by 44 zeros.
    if (key_len > sizeof ctx.inner_pad) {
        Sha1Context c;
        sha1_init(c);
        sha1_update(c, key, key_len);
        sha1_final(key_digest, c);
        // From here key points into the local buffer, so that buffer may be wiped only after the
        // pads are filled.
        key = key_digest;
        key_len = sizeof key_digest;
    }
    // Zeroing first supplies the padding that HMAC requires after a short key.
    std::memset(ctx.inner_pad, 0, sizeof ctx.inner_pad);
    std::memset(ctx.outer_pad, 0, sizeof ctx.outer_pad);
    // With length 0 the key may be null, and memcpy must not receive a null pointer even for zero
    // bytes.
    if (key_len != 0) {
        std::memcpy(ctx.inner_pad, key, key_len);
        std::memcpy(ctx.outer_pad, key, key_len);
    }
    // The XOR covers the whole block, padding included: a zero byte becomes 0x36 in the inner pad
    // and 0x5C in the outer.
    for (std::size_t i = 0; i < sizeof ctx.inner_pad; ++i) {
        ctx.inner_pad[i] ^= 0x36;
        ctx.outer_pad[i] ^= 0x5C;
    }
    // The inner hash starts with its pad, so later updates only append data. The outer pad stays
    // in the context until the final step, unlike HmacKey, which absorbs both pads in advance.
    sha1_init(ctx.inner);
    sha1_update(ctx.inner, ctx.inner_pad, sizeof ctx.inner_pad);
    wipe_bytes(key_digest, sizeof key_digest);
}

// May be called repeatedly between init and final; the MAC covers the pieces joined in call order.
// An empty piece changes nothing and may be null.
void hmac_sha1_update(HmacSha1Context& ctx, const void* data, std::size_t n) {
    if (n != 0) sha1_update(ctx.inner, data, n);
}

void hmac_sha1_final(std::uint8_t out[20], HmacSha1Context& ctx) {
    // out serves as scratch space for the inner digest, which must be saved there before the same
    // SHA-1 context is restarted for the outer hash.
    sha1_final(out, ctx.inner);
    sha1_init(ctx.inner);
    sha1_update(ctx.inner, ctx.outer_pad, sizeof ctx.outer_pad);
    // The outer hash takes the outer pad and then the inner digest; its result then overwrites
    // that digest in out.
    sha1_update(ctx.inner, out, kSha1Size);
    sha1_final(out, ctx.inner);
    // The pads reveal the key by a simple XOR, so they are wiped as well. The context needs a new
    // hmac_sha1_init before it can be used again.
    wipe_object(ctx);
}

namespace {

// A known answer: key and data are either text or `length` copies of one byte.
struct HmacKat {
    // A non-null text takes precedence, and the byte and length beside it are then ignored, which
    // is why the text rows carry zeros there.
    const char* key_text;
    std::uint8_t key_byte;
    std::size_t key_len;
    const char* data_text;
    std::uint8_t data_byte;
    std::size_t data_len;
    const char* mac;  // lower-case hex
};

// Must be at least as long as the longest key and data in the tables, 131 and 152 bytes, because
// kat_fill does not check the room.
constexpr std::size_t kKatMax = 160;

// Returns the length actually used: strlen for text, without the terminating zero, or the given
// count for a repeated byte.
std::size_t kat_fill(std::uint8_t* out, const char* text, std::uint8_t byte, std::size_t len) {
    if (text) {
        len = std::strlen(text);
        std::memcpy(out, text, len);
    } else {
        std::memset(out, byte, len);
    }
    return len;
}

// Runs each row through the one-shot hmac and returns the number of failed rows, so 0 means a
// pass. This exercises hmac_key_setup and hmac_with_key, not the incremental HMAC-SHA-1.
template <class D>
int hmac_kat(const HmacKat* kats, std::size_t count) {
    int failures = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t key[kKatMax], data[kKatMax], mac[D::kSize], want[D::kSize];
        const HmacKat& k = kats[i];
        const std::size_t key_len = kat_fill(key, k.key_text, k.key_byte, k.key_len);
        const std::size_t data_len = kat_fill(data, k.data_text, k.data_byte, k.data_len);
        hmac<D>(mac, data, data_len, key, key_len);
        // The expected hex must decode to exactly the digest size before it is compared, so a
        // mistyped or shortened constant counts as a failure.
        if (hex_decode_strict(want, sizeof want, k.mac) != D::kSize || std::memcmp(mac, want, D::kSize) != 0)
            ++failures;
    }
    return failures;
}

constexpr const char* kJefe = "Jefe";
constexpr const char* kJefeData = "what do ya want for nothing?";
constexpr const char* kLargeKeyData2202 =
    "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data";
constexpr const char* kLargeKeyData4231 =
    "This is a test using a larger than block-size key and a larger than block-size data. "
    "The key needs to be hashed before being used by the HMAC algorithm.";

}  // namespace

// RFC 2202 test cases 2 and 7.
int hmac_sha1_self_test() {
    // The two rows take both key paths: "Jefe" is 4 bytes and is zero-padded, while 80 bytes
    // exceed the 64-byte block and are hashed first.
    static const HmacKat kats[] = {
        {kJefe, 0, 0, kJefeData, 0, 0, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {nullptr, 0xaa, 80, kLargeKeyData2202, 0, 0, "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    return hmac_kat<Sha1Traits>(kats, 2);
}

// RFC 2202 test cases 1, 2, 3 and 7.
int hmac_md5_self_test() {
    // The third row is the one with repeated-byte data: 50 bytes of 0xdd under a 16-byte key.
    static const HmacKat kats[] = {
        {nullptr, 0x0b, 16, "Hi There", 0, 0, "9294727a3638bb1c13f48ef8158bfc9d"},
        {kJefe, 0, 0, kJefeData, 0, 0, "750c783e6ab0b503eaa86e310a5db738"},
        {nullptr, 0xaa, 16, nullptr, 0xdd, 50, "56be34521d144c88dbb8c733f0e8b3f6"},
        {nullptr, 0xaa, 80, kLargeKeyData2202, 0, 0, "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    return hmac_kat<Md5Traits>(kats, 4);
}

// RFC 4231 test cases 2 and 7 (a 131-byte key and 152 bytes of data).
int hmac_sha256_self_test() {
    static const HmacKat kats[] = {
        {kJefe, 0, 0, kJefeData, 0, 0, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {nullptr, 0xaa, 131, kLargeKeyData4231, 0, 0,
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    return hmac_kat<Sha256Traits>(kats, 2);
}

int hmac_sha224_self_test() {
    // The same keys and data as for SHA-256; only the expected MACs differ, each 56 hex digits for
    // 28 bytes.
    static const HmacKat kats[] = {
        {kJefe, 0, 0, kJefeData, 0, 0, "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"},
        {nullptr, 0xaa, 131, kLargeKeyData4231, 0, 0, "3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1"},
    };
    return hmac_kat<Sha224Traits>(kats, 2);
}

int hmac_sha384_self_test() {
    // The 131-byte key is just over the 128-byte block, so the long-key path is taken here too; an
    // 80-byte key would not reach it.
    static const HmacKat kats[] = {
        {kJefe, 0, 0, kJefeData, 0, 0,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {nullptr, 0xaa, 131, kLargeKeyData4231, 0, 0,
         "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e"},
    };
    return hmac_kat<Sha384Traits>(kats, 2);
}

int hmac_sha512_self_test() {
    // Each expected MAC is split into two adjacent literals that the compiler joins into 128
    // digits, for 64 bytes.
    static const HmacKat kats[] = {
        {kJefe, 0, 0, kJefeData, 0, 0,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a"
         "6b4b636e070a38bce737"},
        {nullptr, 0xaa, 131, kLargeKeyData4231, 0, 0,
         "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0"
         "446065c97440fa8c6a58"},
    };
    return hmac_kat<Sha512Traits>(kats, 2);
}

}  // namespace quelvor
