// AES-GCM over the AES engine table (its 32-bit counter mode) and the GHASH
// engine table. Decryption hashes the whole ciphertext and checks the tag
// before it decrypts a byte, so a forged message releases no plaintext.
#include "gcm/gcm.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/block_words.hpp"
#include "cipher/modes.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// Chunk of ciphertext produced before it is hashed: short enough to be still
// in the cache when GHASH reads it back.
constexpr std::size_t kChunk = 4096;

// Absorbs n bytes, the last partial block padded with zeros.
void ghash_bytes(const GcmContext& ctx, std::uint8_t* z, const std::uint8_t* data, std::size_t n) {
    const GhashImpl& g = ghash_impl();
    if (n >= 16) g.absorb(ctx.ghash_table, z, data, n / 16);
    if (const std::size_t rest = n % 16; rest != 0) {
        std::uint8_t block[16] = {};
        std::memcpy(block, data + (n - rest), rest);
        g.absorb(ctx.ghash_table, z, block, 1);
        gcm_wipe_small(block);
    }
}

void store_be64(std::uint8_t* p, std::uint64_t v) {
    store_be32(p, static_cast<std::uint32_t>(v >> 32));
    store_be32(p + 4, static_cast<std::uint32_t>(v));
}

// The block of two 64-bit bit counts that closes every GHASH of GCM.
void ghash_lengths(const GcmContext& ctx, std::uint8_t* z, std::uint64_t a_bytes, std::uint64_t c_bytes) {
    std::uint8_t block[16];
    store_be64(block, a_bytes * 8);
    store_be64(block + 8, c_bytes * 8);
    ghash_impl().absorb(ctx.ghash_table, z, block, 1);
}

// J0, E(J0) and the engine's counter state for the message.
void start_message(GcmContext& ctx, const std::uint8_t* iv, std::size_t iv_length, std::uint8_t* j0,
                   std::uint8_t* e_j0) {
    if (iv_length == 12) {
        std::memcpy(j0, iv, 12);
        store_be32(j0 + 12, 1);
    } else {
        std::memset(j0, 0, 16);
        ghash_bytes(ctx, j0, iv, iv_length);
        ghash_lengths(ctx, j0, 0, iv_length);
    }
    aes_impl().ctr32_start(ctx.aes, j0, e_j0, ctx.counter_cache);
}

// The counter of the first data block: J0's counter plus one, modulo 2^32.
std::uint32_t first_counter(const std::uint8_t* j0) { return load_be32(j0 + 12) + 1; }

}  // namespace

std::int32_t gcm_init_key_for(GcmContext& ctx, const std::uint8_t* key, std::size_t key_length, std::size_t longest) {
    if (const std::int32_t rc = aes_init(ctx.aes, static_cast<std::int32_t>(kModeEcb), key, key_length, nullptr, 1);
        rc != 0)
        return rc;
    ctx.key_bits = ctx.aes.key_bits;
    std::uint8_t h[16] = {};
    aes_impl().encrypt_blocks(ctx.aes, h, h, 1);
    const GhashImpl& g = ghash_impl();
    if (g.init == ghash_clmul_init) {
        // Every absorb of such a message takes fewer blocks than a long run
        // (the last partial block of a piece goes alone).
        ctx.table_bytes = kGhashClmulTableBytes;
        if (longest < 16 * kGhashClmulShortRun) ghash_clmul_init_short(ctx.ghash_table, h);
        else g.init(ctx.ghash_table, h);
    } else {
        ctx.table_bytes = sizeof ctx.ghash_table;
        g.init(ctx.ghash_table, h);
    }
    gcm_wipe_small(h);
    gcm_wipe_small(ctx.counter_cache);
    return 0;
}

std::int32_t gcm_init_key(GcmContext& ctx, const std::uint8_t* key, std::size_t key_length) {
    return gcm_init_key_for(ctx, key, key_length, SIZE_MAX);
}

void gcm_wipe_key(GcmContext& ctx) {
    wipe_bytes(ctx.ghash_table, std::min(ctx.table_bytes, sizeof ctx.ghash_table));
    gcm_wipe_small(ctx.aes);
    gcm_wipe_small(ctx.counter_cache);
    static_assert(offsetof(GcmContext, counter_cache) + sizeof ctx.counter_cache == offsetof(GcmContext, key_bits),
                  "every field after the table is wiped");
    ctx.key_bits = 0;
}

void gcm_encrypt(GcmContext& ctx, const std::uint8_t* iv, std::size_t iv_length, const std::uint8_t* in,
                 std::size_t n, const std::uint8_t* aad, std::size_t aad_length, std::uint8_t* out,
                 std::uint8_t* tag) {
    std::uint8_t j0[16], e_j0[16], z[16] = {};
    start_message(ctx, iv, iv_length, j0, e_j0);
    ghash_bytes(ctx, z, aad, aad_length);
    const AesImpl& aes = aes_impl();
    std::uint32_t counter = first_counter(j0);
    for (std::size_t done = 0; done < n;) {
        const std::size_t len = std::min(kChunk, n - done);
        aes.ctr32_xor(ctx.aes, j0, ctx.counter_cache, counter, in + done, out + done, len);
        ghash_bytes(ctx, z, out + done, len);
        counter += static_cast<std::uint32_t>(len / 16);  // every chunk but the last is whole blocks
        done += len;
    }
    ghash_lengths(ctx, z, aad_length, n);
    for (std::size_t i = 0; i < kGcmTag; ++i) tag[i] = static_cast<std::uint8_t>(e_j0[i] ^ z[i]);
    gcm_wipe_small(j0);
    gcm_wipe_small(e_j0);
    gcm_wipe_small(z);
}

int gcm_decrypt(GcmContext& ctx, const std::uint8_t* iv, std::size_t iv_length, const std::uint8_t* in,
                std::size_t n, const std::uint8_t* tag, std::size_t tag_length, const std::uint8_t* aad,
                std::size_t aad_length, std::uint8_t* out) {
    std::uint8_t j0[16], e_j0[16], z[16] = {};
    start_message(ctx, iv, iv_length, j0, e_j0);
    ghash_bytes(ctx, z, aad, aad_length);
    ghash_bytes(ctx, z, in, n);
    ghash_lengths(ctx, z, aad_length, n);
    for (std::size_t i = 0; i < kGcmTag; ++i) z[i] ^= e_j0[i];  // the expected tag
    const bool match = ct_equal(z, tag, std::min(tag_length, kGcmTag));
    if (match && n > 0) aes_impl().ctr32_xor(ctx.aes, j0, ctx.counter_cache, first_counter(j0), in, out, n);
    gcm_wipe_small(j0);
    gcm_wipe_small(e_j0);
    gcm_wipe_small(z);
    return match ? 1 : 0;
}

}  // namespace quelvor
