// DES_CheckKey and DES_CheckKeyHex: weak and semi-weak keys in one, two or
// three DES keys.
#include <cstring>

#include "cipher/des_keys.hpp"
#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

std::int32_t des_check_key(const std::uint8_t* key, std::int32_t key_length) {
    if (key_length != 8 && key_length != 16 && key_length != 24) return BAD_KEY_LEN_ERROR;
    if (key == nullptr) return NULL_ERROR;
    // Parts are checked in order; equal parts (K1 = K2) are not a weakness here.
    for (std::int32_t at = 0; at < key_length; at += 8)
        if (des_key_is_weak(key + at)) return WEAK_KEY_ERROR;
    return 0;
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t DES_CheckKey(const unsigned char* key, std::int32_t key_length) noexcept {
    return des_check_key(key, key_length);
}

QV_API std::int32_t DES_CheckKeyHex(const char* key_hex) noexcept {
    if (key_hex == nullptr) return NULL_ERROR;
    if (std::strlen(key_hex) > 48) return BAD_KEY_LEN_ERROR;
    std::uint8_t key[24];
    // A text that does not decode gives 0 bytes, a length the check refuses.
    const std::size_t n = hex_decode_strict(key, sizeof key, key_hex);
    const std::int32_t rc = des_check_key(key, static_cast<std::int32_t>(n));
    wipe_bytes(key, sizeof key);
    return rc;
}

}  // extern "C"
