// Key wrap: AES (RFC 3394, default initial value A6A6A6A6A6A6A6A6) and Triple
// DES (RFC 3217: SHA-1 checksum, random IV, two CBC passes around a reversal).
// Each returns the bytes written; with a null output or out_len <= 0, the bytes
// needed; or a negated error code. The length checks come before the size
// query. A failed integrity check zero-fills the whole output (out_len bytes)
// and gives -DECRYPT_ERROR.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

// 8n bytes of key data (n >= 2) under a 16-, 24- or 32-byte KEK: 8 + 8n bytes.
std::int32_t aes_key_wrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data, std::int32_t data_len,
                          const std::uint8_t* kek, std::size_t kek_len);
std::int32_t aes_key_unwrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data, std::int32_t data_len,
                            const std::uint8_t* kek, std::size_t kek_len);

// Where the Triple DES wrap takes its fresh IV: fills iv with n random bytes
// and returns 0, or a positive error code. The exported layer passes the
// thread's generator, which lives above the ciphers; a test may pass its own.
using KeyWrapIvSource = std::int32_t (*)(std::uint8_t* iv, std::size_t n);

// 24 bytes of key data (wrapped as they are, parity untouched) under a 24-byte
// KEK: 40 bytes, with a fresh IV from draw_iv (drawn only once the lengths
// have passed their checks and the size query is answered).
std::int32_t tdea_key_wrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data, std::int32_t data_len,
                           const std::uint8_t* kek, KeyWrapIvSource draw_iv);
// The same with the given 8-byte IV (for known-answer tests).
std::int32_t tdea_key_wrap_with_iv(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data,
                                   std::int32_t data_len, const std::uint8_t* kek, const std::uint8_t* iv);
std::int32_t tdea_key_unwrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data,
                             std::int32_t data_len, const std::uint8_t* kek);

// The CIPHER_ option word: options AND 0xF0 is 0x10 (Triple DES, 24-byte KEK),
// 0x20, 0x30 or 0x40 (AES with a 16-, 24- or 32-byte KEK); another value is
// -NOT_SUPPORTED_CODE, a KEK of another length -BAD_KEY_LEN_ERROR.
// draw_iv serves the Triple DES wrap as above.
std::int32_t key_wrap_by_option(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data,
                                std::int32_t data_len, const std::uint8_t* kek, std::int32_t kek_len,
                                std::uint32_t options, bool wrap, KeyWrapIvSource draw_iv);

}  // namespace quelvor
