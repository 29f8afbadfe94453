// PBKDF2 and the PBE_ exports.
#include "digest/pbkdf2.hpp"

#include <cstring>

#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

// out must have room for prf.size bytes, however few of them the caller wants.
void pbkdf2_block(std::uint8_t* out, const HmacKey& key, const std::uint8_t* work, std::size_t work_len,
                  std::uint32_t count, const DigestEntry& prf) {
    std::uint8_t u[kMaxDigestSize];
    prf.hmac_with_key(u, key, work, work_len);
    std::memcpy(out, u, prf.size);
    // U_1 is already in out, so the loop starts at 2: a count of 3 runs it twice. The exports pass
    // at most 2^31 - 1, so j gets past count without wrapping.
    for (std::uint32_t j = 2; j <= count; ++j) {
        // u is both message and result, so hmac_with_key has to finish reading the message before
        // it writes the digest.
        prf.hmac_with_key(u, key, u, prf.size);
        for (std::size_t b = 0; b < prf.size; ++b) out[b] ^= u[b];
    }
    wipe_bytes(u, sizeof u);
}

std::int32_t pbkdf2(std::uint8_t* out, std::size_t out_len, const std::uint8_t* password, std::size_t password_len,
                    const std::uint8_t* salt, std::size_t salt_len, std::uint32_t count, std::uint32_t options) {
    const DigestEntry* prf = digest_entry(options);
    if (prf == nullptr || !prf->kdf_prf) return BAD_PARAM_ERROR;
    std::memset(out, 0, out_len);

    // The pads of the password are hashed once; every HMAC starts from copies.
    HmacKey key;
    // Declared after key, so it is destroyed first, while key still exists.
    WipeOnExit<HmacKey> wipe_key(key);
    prf->hmac_key_setup(key, password, password_len);

    SecureBuffer work(salt_len + 4);  // salt || block index, most significant byte first
    if (salt_len != 0) std::memcpy(work.data(), salt, salt_len);
    std::uint8_t* index = work.data() + salt_len;

    const std::size_t h_len = prf->size;
    // With a 20-byte PRF and out_len 50, whole is 2 and rest is 10: blocks 1 and 2 go straight
    // into out, and block 3 supplies the last 10 bytes.
    const std::size_t whole = out_len / h_len;
    const std::size_t rest = out_len % h_len;
    // Block numbers start at 1, as PBKDF2 defines them, hence the i - 1 in the offset below. Only
    // the four index bytes of work change between blocks; the salt before them stays.
    for (std::size_t i = 1; i <= whole + (rest != 0 ? 1 : 0); ++i) {
        index[0] = static_cast<std::uint8_t>(i >> 24);
        index[1] = static_cast<std::uint8_t>(i >> 16);
        index[2] = static_cast<std::uint8_t>(i >> 8);
        index[3] = static_cast<std::uint8_t>(i);
        if (i <= whole) {
            pbkdf2_block(out + (i - 1) * h_len, key, work.data(), work.size(), count, *prf);
        } else {
            // A block is written at its full length, which would run past the end of out here, so
            // it goes through a local buffer.
            std::uint8_t last[kMaxDigestSize];
            pbkdf2_block(last, key, work.data(), work.size(), count, *prf);
            std::memcpy(out + whole * h_len, last, rest);
            wipe_bytes(last, sizeof last);
        }
    }
    return 0;
}

}  // namespace quelvor

extern "C" {

int32_t PBE_Kdf2(unsigned char* output, int32_t key_length, const unsigned char* password, int32_t password_length,
                 const unsigned char* salt, int32_t salt_length, int32_t count, uint32_t options) noexcept {
    // The pointers must be non-null even when their length is 0.
    if (output == nullptr || password == nullptr || salt == nullptr) return NULL_ERROR;
    // A count of 0 is accepted here and derives the same key as 1, whereas PBE_Kdf2Hex rejects it.
    if (key_length <= 0 || password_length < 0 || salt_length < 0 || count < 0) return BAD_PARAM_ERROR;
    return quelvor::pbkdf2(output, static_cast<std::size_t>(key_length), password,
                           static_cast<std::size_t>(password_length), salt, static_cast<std::size_t>(salt_length),
                           static_cast<std::uint32_t>(count), options);
}

int32_t PBE_Kdf2Hex(char* output, int32_t max_chars, int32_t key_length, const char* password, const char* salt_hex,
                    int32_t count, uint32_t options) noexcept {
    using namespace quelvor;
    if (output == nullptr || password == nullptr || salt_hex == nullptr) return NULL_ERROR;
    if (max_chars < 1 || key_length < 1 || count < 1) return BAD_PARAM_ERROR;
    // Widened to 64 bits because doubling a key_length above 2^30 - 1 would overflow int32_t.
    if (max_chars < 2 * static_cast<std::int64_t>(key_length)) return SHORT_BUF_ERROR;

    // The salt must be an even number of hex digits and nothing else.
    SecureBuffer salt((std::strlen(salt_hex) + 1) / 2);
    if (hex_decode_lenient(salt.data(), salt.size(), salt_hex) != salt.size()) return BAD_FORMAT_ERROR;

    SecureBuffer key(static_cast<std::size_t>(key_length));
    const std::int32_t result =
        pbkdf2(key.data(), key.size(), reinterpret_cast<const std::uint8_t*>(password), std::strlen(password),
               salt.data(), salt.size(), static_cast<std::uint32_t>(count), options);
    // output is written only on success; an unsupported PRF in options leaves it as it was.
    if (result == 0) hex_encode(output, max_chars, key.data(), key.size(), HexCase::upper);
    return result;
}

}  // extern "C"
