// AES-GCM (SP 800-38D): AES in counter mode with a 32-bit counter for
// confidentiality, GHASH over the AAD and the ciphertext for the tag. One call
// is one whole message with its own IV.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/aes.hpp"
#include "gcm/ghash.hpp"

namespace quelvor {

struct GcmContext {
    GhashTable ghash_table;           // the GHASH engine's precomputation of H
    AesContext aes;                   // the AES encryption round keys and Nr (ECB, forward only)
    std::uint32_t counter_cache[4];   // the AES engine's per-message counter state
    std::uint64_t key_bits;           // 128, 192 or 256
    std::size_t table_bytes;          // the bytes at the start of the table that the GHASH engine wrote
};

inline constexpr std::size_t kGcmTag = 16;

// Wipes a small object of known size in line: the zeros go out as a store or
// two, where a call of wipe_bytes would cost a short message more than its
// blocks; the empty statement that may read the object keeps the compiler
// from dropping them.
template <class T>
inline void gcm_wipe_small(T& object) {
    std::memset(&object, 0, sizeof object);
    asm volatile("" : : "r"(&object) : "memory");
}

// Expands the key (16, 24 or 32 bytes, else BAD_KEY_LEN_ERROR) and prepares
// GHASH with H = E(0^128). Returns 0 or the error.
std::int32_t gcm_init_key(GcmContext& ctx, const std::uint8_t* key, std::size_t key_length);
// The same for one message whose IV, additional data and text are each at
// most longest bytes: a short message skips the GHASH set-up of long runs.
// The context then serves only messages of that kind.
std::int32_t gcm_init_key_for(GcmContext& ctx, const std::uint8_t* key, std::size_t key_length, std::size_t longest);
// Wipes what gcm_init_key wrote (table_bytes of the table, and everything
// after it), for a context on the stack whose table was never cleared as a
// whole; table_bytes must be set (to the whole table) before the key is.
void gcm_wipe_key(GcmContext& ctx);

// Encrypts n bytes of in into out (out may equal in; null when n is 0) and
// writes the full 16-byte tag over the AAD and the ciphertext. iv_length >= 1
// (12 bytes: J0 = IV || 0^31 || 1; else J0 = GHASH of the padded IV and its
// length).
void gcm_encrypt(GcmContext& ctx, const std::uint8_t* iv, std::size_t iv_length, const std::uint8_t* in,
                 std::size_t n, const std::uint8_t* aad, std::size_t aad_length, std::uint8_t* out,
                 std::uint8_t* tag);

// Checks the first min(tag_length, 16) bytes of tag (tag_length >= 1) against
// the tag of the AAD and the ciphertext, in constant time. Only when they match
// is anything written: the plaintext, into out (out may equal in). Returns 1
// on a match, else 0 with out untouched.
int gcm_decrypt(GcmContext& ctx, const std::uint8_t* iv, std::size_t iv_length, const std::uint8_t* in,
                std::size_t n, const std::uint8_t* tag, std::size_t tag_length, const std::uint8_t* aad,
                std::size_t aad_length, std::uint8_t* out);

}  // namespace quelvor
