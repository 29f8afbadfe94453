// Hexadecimal encoder and decoders.
#include "encode/hex.hpp"

#include <array>

namespace quelvor {

namespace {

constexpr std::array<std::uint8_t, 256> make_hex_class() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kHexNone;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return t;
}

constexpr std::array<std::uint8_t, 256> kHexClass = make_hex_class();

// The digit of a nibble without a table lookup or a branch on its value:
// '0' + v, plus the gap up to the letters when v > 9 (the sign bit of 9 - v).
// letter_gap is 'A' - '0' - 10 = 7 for upper case and 'a' - '0' - 10 = 39 for lower.
inline char nibble_digit(unsigned v, unsigned letter_gap) {
    const unsigned above_nine = (9u - v) >> 8;  // all ones when v > 9 (v < 16)
    return static_cast<char>('0' + v + (above_nine & letter_gap));
}

}  // namespace

std::uint8_t hex_digit_value(unsigned char c) { return kHexClass[c]; }

std::int32_t hex_encode(char* output, std::int32_t max_chars, const std::uint8_t* input, std::size_t n,
                        HexCase letter_case) {
    if (!output || max_chars < 0) return 0;
    std::size_t k = static_cast<std::size_t>(max_chars / 2);
    if (n < k) k = n;
    if (!input) k = 0;
    const unsigned gap = letter_case == HexCase::upper ? 7u : 39u;
    for (std::size_t i = 0; i < k; ++i) {
        output[2 * i] = nibble_digit(static_cast<unsigned>(input[i] >> 4), gap);
        output[2 * i + 1] = nibble_digit(static_cast<unsigned>(input[i] & 0x0F), gap);
    }
    output[2 * k] = '\0';
    return static_cast<std::int32_t>(2 * k);
}

std::size_t hex_decode_strict(std::uint8_t* output, std::size_t m, const char* text) {
    if (!output || !text) return 0;
    std::size_t len = 0;
    while (text[len] != '\0') ++len;
    if (len % 2 != 0) return 0;
    for (std::size_t i = 0; i < len / 2; ++i) {
        const std::uint8_t hi = kHexClass[static_cast<unsigned char>(text[2 * i])];
        const std::uint8_t lo = kHexClass[static_cast<unsigned char>(text[2 * i + 1])];
        if (hi == kHexNone || lo == kHexNone) return 0;
        if (i < m) output[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return len / 2;
}

std::size_t hex_decode_lenient(std::uint8_t* output, std::size_t m, const char* text) {
    if (!output || !text) return 0;
    std::size_t count = 0;
    unsigned pending = 0;
    bool have_pending = false;
    for (const char* p = text; count < m && *p != '\0'; ++p) {
        const std::uint8_t v = kHexClass[static_cast<unsigned char>(*p)];
        if (v == kHexNone) continue;
        if (!have_pending) {
            pending = v;
            have_pending = true;
        } else {
            output[count++] = static_cast<std::uint8_t>(pending << 4 | v);
            have_pending = false;
        }
    }
    return count;
}

std::size_t hex_decode_lenient_count(const char* text) {
    if (!text) return 0;
    std::size_t digits = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (kHexClass[static_cast<unsigned char>(*p)] != kHexNone) ++digits;
    return digits / 2;
}

}  // namespace quelvor
