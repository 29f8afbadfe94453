// GHASH in constant time on 64-bit integers: carry-less products taken with
// ordinary multiplications whose operands have holes, so that no carry can
// reach a bit that is kept, and Karatsuba's three products per half.
//
// Representation. A block loaded as two big-endian 64-bit words (hi, lo) has
// the coefficient of x^0 in the top bit of hi: the polynomial with its bit
// order reversed. A carry-less product of two reversed 64-bit values gives the
// low 64 bits of the reversed product's upper part; the other 64 bits come
// from the same product of the bit-reversed operands, reversed back. The
// 256-bit product, read in the reversed order, is then one bit short (the
// top coefficient of a 127-degree product is always zero) and is shifted by
// one before the reduction by x^128 = x^7 + x^2 + x + 1, folded in twice.
//
// Every step is a multiplication, shift, XOR or AND on values; no address
// and no branch depends on H or on the data. The table keeps H as words:
// (lo, hi, lo ^ hi) and their bit reversals.
#include <cstring>

#include "err/memory.hpp"
#include "gcm/ghash.hpp"

namespace quelvor {

namespace {

inline std::uint64_t load_be64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

inline void store_be64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

// The low 64 bits of the carry-less product of x and y. Each operand is split
// into four parts holding every fourth bit. In the integer product of two
// parts the ones meet only at every fourth bit, at most 15 of them at any
// such bit below 64 (16 only from bit 64 up, which is dropped), so the sums
// are base-16 digits that never carry, and the lowest bit of each digit is
// the XOR of the partial products that the mask keeps.
inline std::uint64_t clmul_low(std::uint64_t x, std::uint64_t y) {
    constexpr std::uint64_t m0 = 0x1111111111111111, m1 = 0x2222222222222222;
    constexpr std::uint64_t m2 = 0x4444444444444444, m3 = 0x8888888888888888;
    const std::uint64_t x0 = x & m0, x1 = x & m1, x2 = x & m2, x3 = x & m3;
    const std::uint64_t y0 = y & m0, y1 = y & m1, y2 = y & m2, y3 = y & m3;
    std::uint64_t z0 = (x0 * y0) ^ (x1 * y3) ^ (x2 * y2) ^ (x3 * y1);
    std::uint64_t z1 = (x0 * y1) ^ (x1 * y0) ^ (x2 * y3) ^ (x3 * y2);
    std::uint64_t z2 = (x0 * y2) ^ (x1 * y1) ^ (x2 * y0) ^ (x3 * y3);
    std::uint64_t z3 = (x0 * y3) ^ (x1 * y2) ^ (x2 * y1) ^ (x3 * y0);
    return (z0 & m0) | (z1 & m1) | (z2 & m2) | (z3 & m3);
}

inline std::uint64_t reverse_bits(std::uint64_t x) {
    x = ((x >> 1) & 0x5555555555555555) | ((x & 0x5555555555555555) << 1);
    x = ((x >> 2) & 0x3333333333333333) | ((x & 0x3333333333333333) << 2);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0F) | ((x & 0x0F0F0F0F0F0F0F0F) << 4);
    x = ((x >> 8) & 0x00FF00FF00FF00FF) | ((x & 0x00FF00FF00FF00FF) << 8);
    x = ((x >> 16) & 0x0000FFFF0000FFFF) | ((x & 0x0000FFFF0000FFFF) << 16);
    return (x >> 32) | (x << 32);
}

// The words of H in the table: lo, hi, lo ^ hi, then the same reversed.
struct Subkey {
    std::uint64_t w[6];
};

Subkey subkey_of(const GhashTable& t) {
    Subkey k;
    std::memcpy(k.w, &t[0][0], sizeof k.w);
    return k;
}

}  // namespace

void ghash_ct_init(GhashTable& table, const std::uint8_t* h) {
    std::memset(&table, 0, sizeof table);
    const std::uint64_t hi = load_be64(h), lo = load_be64(h + 8);
    const Subkey k{{lo, hi, lo ^ hi, reverse_bits(lo), reverse_bits(hi), reverse_bits(lo ^ hi)}};
    std::memcpy(&table[0][0], k.w, sizeof k.w);
}

void ghash_ct_absorb(const GhashTable& table, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n) {
    Subkey k = subkey_of(table);
    const std::uint64_t h0 = k.w[0], h1 = k.w[1], h2 = k.w[2], h0r = k.w[3], h1r = k.w[4], h2r = k.w[5];
    std::uint64_t y1 = load_be64(z), y0 = load_be64(z + 8);
    for (; n > 0; --n, blocks += 16) {
        y1 ^= load_be64(blocks);
        y0 ^= load_be64(blocks + 8);
        const std::uint64_t y2 = y0 ^ y1;
        const std::uint64_t y0r = reverse_bits(y0), y1r = reverse_bits(y1), y2r = y0r ^ y1r;
        // Karatsuba: the products of the low halves, the high halves and the
        // sums, each in its low part (z) and its high part (zh).
        const std::uint64_t z0 = clmul_low(y0, h0), z1 = clmul_low(y1, h1);
        std::uint64_t z2 = clmul_low(y2, h2);
        std::uint64_t z0h = clmul_low(y0r, h0r), z1h = clmul_low(y1r, h1r), z2h = clmul_low(y2r, h2r);
        z2 ^= z0 ^ z1;
        z2h ^= z0h ^ z1h;
        z0h = reverse_bits(z0h) >> 1;
        z1h = reverse_bits(z1h) >> 1;
        z2h = reverse_bits(z2h) >> 1;
        // The 256-bit product v3:v2:v1:v0, then one bit to the left for the
        // reversed order.
        std::uint64_t v0 = z0, v1 = z0h ^ z2, v2 = z1 ^ z2h, v3 = z1h;
        v3 = (v3 << 1) | (v2 >> 63);
        v2 = (v2 << 1) | (v1 >> 63);
        v1 = (v1 << 1) | (v0 >> 63);
        v0 <<= 1;
        // Reduction: the lower 128 bits (the higher powers, as the order is
        // reversed) are folded into the upper ones word by word.
        v2 ^= v0 ^ (v0 >> 1) ^ (v0 >> 2) ^ (v0 >> 7);
        v1 ^= (v0 << 63) ^ (v0 << 62) ^ (v0 << 57);
        v3 ^= v1 ^ (v1 >> 1) ^ (v1 >> 2) ^ (v1 >> 7);
        v2 ^= (v1 << 63) ^ (v1 << 62) ^ (v1 << 57);
        y0 = v2;
        y1 = v3;
    }
    store_be64(z, y1);
    store_be64(z + 8, y0);
    wipe_bytes(&k, sizeof k);
}

}  // namespace quelvor
