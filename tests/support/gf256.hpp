// GF(2^8) with x^8 + x^4 + x^3 + x + 1 and the AES S-box, written from their
// definitions for the tests to check the engines against: shifts and XORs,
// the inverse by search, no tables.
#pragma once
#include <cstdint>

namespace qvtest {

inline std::uint8_t gf_xtime(std::uint8_t a) { return static_cast<std::uint8_t>((a << 1) ^ ((a >> 7) * 0x1B)); }

inline std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t r = 0;
    for (; b; b >>= 1, a = gf_xtime(a))
        if (b & 1) r ^= a;
    return r;
}

// The inverse (0 for 0), then the affine map: bit i is the XOR of bits i,
// i + 4, i + 5, i + 6 and i + 7 (mod 8) of the inverse, and of 0x63.
inline std::uint8_t aes_sbox(std::uint8_t x) {
    std::uint8_t inv = 0;
    for (int c = 1; c < 256 && x != 0; ++c)
        if (gf_mul(x, static_cast<std::uint8_t>(c)) == 1) inv = static_cast<std::uint8_t>(c);
    std::uint8_t s = 0x63;
    for (int i = 0; i < 8; ++i) {
        const int bit = ((inv >> i) ^ (inv >> ((i + 4) % 8)) ^ (inv >> ((i + 5) % 8)) ^ (inv >> ((i + 6) % 8)) ^
                         (inv >> ((i + 7) % 8))) & 1;
        s ^= static_cast<std::uint8_t>(bit << i);
    }
    return s;
}

}  // namespace qvtest
