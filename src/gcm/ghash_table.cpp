// GHASH by the 8-bit table method: the products of H with every byte value,
// one lookup per byte of the block, and a fixed table that reduces the eight
// bits shifted out at each step.
#include <array>

#include "cipher/block_words.hpp"
#include "gcm/ghash.hpp"

namespace quelvor {

namespace {

// Entry b: the reduction of the bits b shifted out of the low end by an 8-bit
// right shift, to be XORed into the top word. Bit j of b (0 = least
// significant) stands for x^(135 - j) = x^(7 - j) * x^128, and x^128 is
// x^7 + x^2 + x + 1, whose coefficients make 0xE1 in the first byte; so the
// entry is the XOR of 0xE100 >> (7 - j) over the set bits, in the upper half.
constexpr std::array<std::uint32_t, 256> make_reduction() {
    std::array<std::uint32_t, 256> r{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint32_t v = 0;
        for (unsigned j = 0; j < 8; ++j)
            if (b & (1u << j)) v ^= 0xE100u >> (7 - j);
        r[b] = v << 16;
    }
    return r;
}

constexpr std::array<std::uint32_t, 256> kReduce = make_reduction();
static_assert(kReduce[1] == 0x01C20000 && kReduce[2] == 0x03840000 && kReduce[128] == 0xE1000000);

inline std::uint32_t byte_of(const std::uint32_t (&x)[4], int k) {  // byte k of the block
    return (x[k >> 2] >> (24 - 8 * (k & 3))) & 0xFF;
}

}  // namespace

void ghash_table_init(GhashTable& t, const std::uint8_t* h) {
    // The byte 0x80 placed first is the polynomial 1, so entry 128 is H; each
    // halving of the index is one multiplication by x.
    for (int w = 0; w < 4; ++w) t[0][w] = 0, t[128][w] = load_be32(h + 4 * w);
    for (int i = 64; i > 0; i >>= 1) {
        const std::uint32_t* v = t[2 * i];
        const std::uint32_t carry = 0u - (v[3] & 1u);  // the bit that leaves, as a mask
        t[i][3] = (v[3] >> 1) | (v[2] << 31);
        t[i][2] = (v[2] >> 1) | (v[1] << 31);
        t[i][1] = (v[1] >> 1) | (v[0] << 31);
        t[i][0] = (v[0] >> 1) ^ (0xE1000000u & carry);
    }
    // Multiplication distributes over XOR: entry i + j = entry i XOR entry j.
    for (int i = 2; i < 256; i <<= 1)
        for (int j = 1; j < i; ++j)
            for (int w = 0; w < 4; ++w) t[i + j][w] = t[i][w] ^ t[j][w];
}

void ghash_table_absorb(const GhashTable& t, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n) {
    std::uint32_t y[4] = {load_be32(z), load_be32(z + 4), load_be32(z + 8), load_be32(z + 12)};
    for (; n > 0; --n, blocks += 16) {
        std::uint32_t x[4];
        for (int w = 0; w < 4; ++w) x[w] = y[w] ^ load_be32(blocks + 4 * w);
        // Horner's rule from the last byte: y = (y * x^8) XOR H * X[k].
        const std::uint32_t* e = t[byte_of(x, 15)];
        y[0] = e[0], y[1] = e[1], y[2] = e[2], y[3] = e[3];
        for (int k = 14; k >= 0; --k) {
            const std::uint32_t r = y[3] & 0xFF;
            y[3] = (y[3] >> 8) | (y[2] << 24);
            y[2] = (y[2] >> 8) | (y[1] << 24);
            y[1] = (y[1] >> 8) | (y[0] << 24);
            y[0] = (y[0] >> 8) ^ kReduce[r];
            e = t[byte_of(x, k)];
            y[0] ^= e[0], y[1] ^= e[1], y[2] ^= e[2], y[3] ^= e[3];
        }
    }
    for (int w = 0; w < 4; ++w) store_be32(z + 4 * w, y[w]);
}

}  // namespace quelvor
