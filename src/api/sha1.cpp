// The SHA1_ digest family over SHA-1: 20-byte digest, hex outputs of 41 bytes with the NUL.
#include "api/digest_family.hpp"

namespace {
using Family = quelvor::DigestFamily<quelvor::Sha1Traits, &quelvor::ThreadBlock::sha1>;
}  // namespace

extern "C" {

// The alias binds the family to the sha1 member of ThreadBlock, a different member from the one
// the AES_ functions use, so a digest and a cipher can be in progress together.
int32_t SHA1_Init(void) noexcept { return Family::init(); }

int32_t SHA1_AddBytes(int32_t handle, const unsigned char* data, int32_t length) noexcept {
    return Family::add_bytes(handle, data, length);
}

// No length is passed, so the text ends at its first NUL; data that may contain zero bytes belongs
// in SHA1_AddBytes.
int32_t SHA1_AddString(int32_t handle, const char* text) noexcept { return Family::add_string(handle, text); }

int32_t SHA1_HexDigest(char* output, int32_t handle) noexcept { return Family::hex_digest(output, handle); }

int32_t SHA1_Reset(int32_t handle) noexcept { return Family::reset(handle); }

// Takes no handle, and output receives the raw 20 bytes, not the 41-byte hex text.
int32_t SHA1_BytesHash(unsigned char* output, const unsigned char* data, int32_t length) noexcept {
    return Family::bytes_hash(output, data, length);
}

int32_t SHA1_BytesHexHash(char* output, const unsigned char* data, int32_t length) noexcept {
    return Family::bytes_hex_hash(output, data, length);
}

int32_t SHA1_StringHexHash(char* output, const char* text) noexcept { return Family::string_hex_hash(output, text); }

int32_t SHA1_FileHexHash(char* output, const char* file_name, const char* mode) noexcept {
    return Family::file_hex_hash(output, file_name, mode);
}

// Data and key are raw bytes with explicit lengths, so either may contain zeros; the result is
// still written as text.
int32_t SHA1_Hmac(char* output, const unsigned char* data, int32_t data_length, const unsigned char* key,
                  int32_t key_length) noexcept {
    return Family::hmac_bytes(output, data, data_length, key, key_length);
}

int32_t SHA1_HmacHex(char* output, const char* data_hex, const char* key_hex) noexcept {
    return Family::hmac_hex(output, data_hex, key_hex);
}

}  // extern "C"
