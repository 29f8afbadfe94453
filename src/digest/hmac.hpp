// HMAC (RFC 2104) over every digest core that offers it: the one-shot
// functions, an incremental HMAC-SHA-1, and the keyed state that PBKDF2
// reuses for every iteration.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digest/digest_traits.hpp"
#include "err/memory.hpp"

namespace quelvor {

// One-shot HMACs: the full-length MAC of data under key. A key longer than the
// digest's block is replaced by its digest; a key of length 0 is allowed.
void hmac_sha1(std::uint8_t out[20], const void* data, std::size_t n, const void* key, std::size_t key_len);
void hmac_md5(std::uint8_t out[16], const void* data, std::size_t n, const void* key, std::size_t key_len);
void hmac_sha256(std::uint8_t out[32], const void* data, std::size_t n, const void* key, std::size_t key_len);
void hmac_sha224(std::uint8_t out[28], const void* data, std::size_t n, const void* key, std::size_t key_len);
void hmac_sha384(std::uint8_t out[48], const void* data, std::size_t n, const void* key, std::size_t key_len);
void hmac_sha512(std::uint8_t out[64], const void* data, std::size_t n, const void* key, std::size_t key_len);
void hmac_rmd160(std::uint8_t out[20], const void* data, std::size_t n, const void* key, std::size_t key_len);

// Incremental HMAC-SHA-1 for the random generator.
struct HmacSha1Context {
    std::uint8_t inner_pad[64];  // key block XOR 0x36
    std::uint8_t outer_pad[64];  // key block XOR 0x5C
    Sha1Context inner;           // the inner hash in progress
};
void hmac_sha1_init(HmacSha1Context& ctx, const void* key, std::size_t key_len);
void hmac_sha1_update(HmacSha1Context& ctx, const void* data, std::size_t n);
// Writes the 20-byte MAC and wipes the whole context.
void hmac_sha1_final(std::uint8_t out[20], HmacSha1Context& ctx);

// Known-answer tests (RFC 2202, RFC 4231): 0 on pass, nonzero on failure.
int hmac_sha1_self_test();
int hmac_md5_self_test();
int hmac_sha256_self_test();
int hmac_sha224_self_test();
int hmac_sha384_self_test();
int hmac_sha512_self_test();

// A key made ready for many MACs: the digest states after absorbing the inner
// and the outer pad. Each MAC copies them, so the pads are hashed once per key.
// Holds key material: wipe it when done.
struct HmacKey {
    DigestContext inner;
    DigestContext outer;
};

template <class D>
void hmac_key_setup(HmacKey& hk, const void* key, std::size_t key_len) {
    static_assert(D::kBlock <= kMaxDigestBlock && D::kSize <= D::kBlock);
    std::uint8_t block[D::kBlock];
    std::uint8_t key_digest[D::kSize];
    const void* k = key;
    if (key_len > D::kBlock) {
        typename D::Context c;
        D::init(c);
        D::update(c, key, key_len);
        D::final(key_digest, c);
        k = key_digest;
        key_len = D::kSize;
    }
    std::memset(block, 0, sizeof block);
    if (key_len != 0) std::memcpy(block, k, key_len);

    for (std::uint8_t& b : block) b ^= 0x36;
    typename D::Context& inner = hk.inner.*D::member;
    inner = typename D::Context{};
    D::init(inner);
    D::update(inner, block, sizeof block);

    for (std::uint8_t& b : block) b ^= 0x36 ^ 0x5C;
    typename D::Context& outer = hk.outer.*D::member;
    outer = typename D::Context{};
    D::init(outer);
    D::update(outer, block, sizeof block);

    wipe_bytes(block, sizeof block);
    wipe_bytes(key_digest, sizeof key_digest);
}

// The D::kSize-byte MAC of data under a prepared key. out may be data itself.
template <class D>
void hmac_with_key(std::uint8_t* out, const HmacKey& hk, const void* data, std::size_t n) {
    std::uint8_t inner_digest[D::kSize];
    typename D::Context c = hk.inner.*D::member;
    if (n != 0) D::update(c, data, n);
    D::final(inner_digest, c);
    c = hk.outer.*D::member;
    D::update(c, inner_digest, sizeof inner_digest);
    D::final(out, c);  // final wipes c
    wipe_bytes(inner_digest, sizeof inner_digest);
}

template <class D>
void hmac(std::uint8_t* out, const void* data, std::size_t n, const void* key, std::size_t key_len) {
    HmacKey hk;
    hmac_key_setup<D>(hk, key, key_len);
    hmac_with_key<D>(out, hk, data, n);
    wipe_object(hk);
}

}  // namespace quelvor
