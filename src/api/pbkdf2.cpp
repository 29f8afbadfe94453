// The PBE_ exports: PBKDF2 on bytes, and on a password text with a hex salt.
#include <cstring>

#include "digest/pbkdf2.hpp"
#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

extern "C" {

// Derives PBKDF2 keys as raw bytes or as upper-case hex. Both entry points check pointers first
// and ranges second, then return the result of the shared pbkdf2 routine directly, without an
// exported-call frame. The byte form passes a count of 0 on to that routine, while the hex form
// requires at least 1.
int32_t PBE_Kdf2(unsigned char* output, int32_t key_length, const unsigned char* password, int32_t password_length,
                 const unsigned char* salt, int32_t salt_length, int32_t count, uint32_t options) noexcept {
    if (output == nullptr || password == nullptr || salt == nullptr) return NULL_ERROR;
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
    // Widened to 64 bits because doubling a key_length of 2^30 would overflow int32. A 16-byte key
    // needs max_chars of at least 32.
    if (max_chars < 2 * static_cast<std::int64_t>(key_length)) return SHORT_BUF_ERROR;

    // The salt must be an even number of hex digits and nothing else.
    SecureBuffer salt((std::strlen(salt_hex) + 1) / 2);
    // The buffer size is rounded up so that bad text falls short: "abc" gets 2 bytes but fills
    // only 1. An empty salt passes as 0 bytes.
    if (hex_decode_lenient(salt.data(), salt.size(), salt_hex) != salt.size()) return BAD_FORMAT_ERROR;

    SecureBuffer key(static_cast<std::size_t>(key_length));
    const std::int32_t result =
        pbkdf2(key.data(), key.size(), reinterpret_cast<const std::uint8_t*>(password), std::strlen(password),
               salt.data(), salt.size(), static_cast<std::uint32_t>(count), options);
    // Output is written only on success, so a failed derivation leaves the caller's buffer as it
    // was.
    if (result == 0) hex_encode(output, max_chars, key.data(), key.size(), HexCase::upper);
    return result;
}

}  // extern "C"
