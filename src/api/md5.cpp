// The MD5_ digest family over MD5: 16-byte digest, hex outputs of 33 bytes with the NUL.
#include "api/digest_family.hpp"

namespace {
using Family = quelvor::DigestFamily<quelvor::Md5Traits, &quelvor::ThreadBlock::md5>;
}  // namespace

extern "C" {

// Each thread has one MD5 context, so a second call on the same thread restarts it and invalidates
// the earlier handle. Pass the returned handle to the add calls, then end with MD5_HexDigest or
// MD5_Reset.
int32_t MD5_Init(void) noexcept { return Family::init(); }

int32_t MD5_AddBytes(int32_t handle, const unsigned char* data, int32_t length) noexcept {
    return Family::add_bytes(handle, data, length);
}

// A null text is reported before a bad handle, the reverse of MD5_AddBytes, which checks the
// handle first.
int32_t MD5_AddString(int32_t handle, const char* text) noexcept { return Family::add_string(handle, text); }

int32_t MD5_HexDigest(char* output, int32_t handle) noexcept { return Family::hex_digest(output, handle); }

int32_t MD5_Reset(int32_t handle) noexcept { return Family::reset(handle); }

// Writes 16 raw bytes with no NUL, and refuses a null output, which the hex variants accept.
int32_t MD5_BytesHash(unsigned char* output, const unsigned char* data, int32_t length) noexcept {
    return Family::bytes_hash(output, data, length);
}

int32_t MD5_BytesHexHash(char* output, const unsigned char* data, int32_t length) noexcept {
    return Family::bytes_hex_hash(output, data, length);
}

int32_t MD5_StringHexHash(char* output, const char* text) noexcept { return Family::string_hex_hash(output, text); }

int32_t MD5_FileHexHash(char* output, const char* file_name, const char* mode) noexcept {
    return Family::file_hex_hash(output, file_name, mode);
}

// Data and key may each be null when their length is 0; negative lengths are refused.
int32_t MD5_Hmac(char* output, const unsigned char* data, int32_t data_length, const unsigned char* key,
                 int32_t key_length) noexcept {
    return Family::hmac_bytes(output, data, data_length, key, key_length);
}

int32_t MD5_HmacHex(char* output, const char* data_hex, const char* key_hex) noexcept {
    return Family::hmac_hex(output, data_hex, key_hex);
}

}  // extern "C"
