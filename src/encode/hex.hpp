// Hexadecimal text: the encoder, the strict decoder (exact, all or nothing)
// and the lenient decoder (skips everything that is not a hex digit).
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

enum class HexCase { upper, lower };

// Writes 2k digits and a NUL, k = min(n, max_chars / 2); returns 2k. A null
// output (or a negative max_chars, which leaves no room even for the NUL)
// writes nothing and returns 0. Output never holds half a byte.
std::int32_t hex_encode(char* output, std::int32_t max_chars, const std::uint8_t* input, std::size_t n,
                        HexCase letter_case);

// Decodes the whole text, two digits per byte, storing at most m bytes.
// Returns the number of bytes the whole text encodes (even when above m), or 0
// for a null pointer, an odd length or any character that is not a hex digit;
// bytes decoded before the bad pair stay in the output.
std::size_t hex_decode_strict(std::uint8_t* output, std::size_t m, const char* text);

// Decodes the hex digits of the text, skipping every other character, until the
// NUL or until m bytes are written; a lone digit left at the end is dropped.
// Returns the bytes written.
std::size_t hex_decode_lenient(std::uint8_t* output, std::size_t m, const char* text);

// What hex_decode_lenient would return for a large enough output.
std::size_t hex_decode_lenient_count(const char* text);

// Value of a hex digit (both cases), or kHexNone for any other byte.
inline constexpr std::uint8_t kHexNone = 0xFF;
std::uint8_t hex_digit_value(unsigned char c);

}  // namespace quelvor
