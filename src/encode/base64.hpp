// Base64 text (RFC 4648 alphabet, "=" padding, no line breaks).
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

// Writes whole four-character groups that fit in max_chars (the NUL counted
// apart), the padded last group only when everything before it fitted, and a
// NUL; returns the characters written. A null output or a negative max_chars
// writes nothing and returns 0.
std::int32_t base64_encode(char* output, std::int32_t max_chars, const std::uint8_t* input, std::size_t n);

// Decodes until the NUL or the first "=", skipping characters outside the
// alphabet, while room is left in the m-byte output; a group of four is written
// only whole, a trailing group of two or three values gives one or two bytes.
// Returns the bytes written.
std::size_t base64_decode(std::uint8_t* output, std::size_t m, const char* text);

// What base64_decode would return for a large enough output.
std::size_t base64_decode_count(const char* text);

// Class of a byte: its value 0-63 for the alphabet, kBase64Pad for "=",
// kBase64None for anything else.
inline constexpr std::uint8_t kBase64Pad = 0xFE;
inline constexpr std::uint8_t kBase64None = 0xFF;
std::uint8_t base64_class(unsigned char c);

}  // namespace quelvor
