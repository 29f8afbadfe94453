// DES and Triple DES engines.
//
// The block function follows the SP-table technique: the initial permutation
// is five exchanges of bit groups between the halves, both halves are then
// kept rotated left by one bit, and each round is eight lookups in tables that
// combine an S-box with the permutation P. The tables are computed at compile
// time from the S-boxes and P of FIPS 46-3.
#include "cipher/des.hpp"

#include <array>
#include <bit>

#include "cipher/block64_modes.hpp"
#include "cipher/block_words.hpp"
#include "cipher/modes.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// FIPS 46-3: S-box i, row r, column c at [i][16 r + c].
constexpr std::uint8_t kSbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2, 11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3, 13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1, 5, 8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4, 2,  11, 6,  7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7, 0,  9,  3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0, 11, 1,  2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5, 2,  12},
    {7,  13, 14, 3,  0, 6,  9,  10, 1,  2,  8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2, 12, 1,  10, 14, 9,  10, 6,  9, 0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3, 15, 0,  6,  10, 1,  13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1, 7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9, 14, 11, 2,  12, 4, 7,
     13, 1,  5,  0, 15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1, 14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1, 10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5, 6,  1,  13, 14, 0, 11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4, 3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9, 3, 14, 5,  0, 12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2, 7, 11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// FIPS 46-3: output bit n of P is input bit kP[n - 1] (bits counted from 1 at
// the most significant end).
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// SPi[x]: the output of S-box i for the 6-bit group x (its first bit the most
// significant), sent through P and placed in a half that is held rotated left
// by one bit, so that bit n of the half (counted from 1) sits at word bit
// (33 - n) mod 32.
constexpr std::array<std::array<std::uint32_t, 64>, 8> make_sp() {
    std::array<std::array<std::uint32_t, 64>, 8> sp{};
    for (int box = 0; box < 8; ++box) {
        for (int x = 0; x < 64; ++x) {
            const int row = ((x >> 4) & 2) | (x & 1);
            const int col = (x >> 1) & 15;
            const int s = kSbox[box][16 * row + col];
            std::uint32_t v = 0;
            for (int b = 0; b < 4; ++b) {
                if (((s >> (3 - b)) & 1) == 0) continue;
                const int input_bit = 4 * box + b + 1;
                for (int n = 1; n <= 32; ++n)
                    if (kP[n - 1] == input_bit) v |= std::uint32_t{1} << ((33 - n) % 32);
            }
            sp[box][x] = v;
        }
    }
    return sp;
}

constexpr auto kSp = make_sp();

// FIPS 46-3 permuted choices, as zero-based bit indices. Key bit n is bit
// 7 - (n mod 8) of byte n / 8, so the parity bits (7, 15, ...) never appear.
constexpr std::uint8_t kPc1[56] = {56, 48, 40, 32, 24, 16, 8,  0,  57, 49, 41, 33, 25, 17,
                                   9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35,
                                   62, 54, 46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21,
                                   13, 5,  60, 52, 44, 36, 28, 20, 12, 4,  27, 19, 11, 3};
constexpr std::uint8_t kPc2[48] = {13, 16, 10, 23, 0,  4,  2,  27, 14, 5,  20, 9,  22, 18, 11, 3,
                                   25, 7,  15, 6,  26, 19, 12, 1,  40, 51, 30, 36, 46, 54, 29, 39,
                                   50, 44, 32, 47, 43, 48, 38, 55, 33, 52, 45, 41, 49, 35, 28, 31};
// Left rotation of C and D before each round, counted from the first selection.
constexpr std::uint8_t kRotationTotal[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};

constexpr std::uint32_t rotl28(std::uint32_t v, int n) {
    return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFFu;
}

// One half round: the f function of the (rotated) half x under one subkey.
// The eight lookups fill disjoint bits, so XOR combines them as OR would,
// in a tree that the caller's XOR can join.
inline std::uint32_t des_f(std::uint32_t x, std::uint32_t k_odd, std::uint32_t k_even) {
    const std::uint32_t a = std::rotr(x, 4) ^ k_odd, b = x ^ k_even;
    return ((kSp[6][a & 0x3F] ^ kSp[4][(a >> 8) & 0x3F]) ^ (kSp[2][(a >> 16) & 0x3F] ^ kSp[0][(a >> 24) & 0x3F])) ^
           ((kSp[7][b & 0x3F] ^ kSp[5][(b >> 8) & 0x3F]) ^ (kSp[3][(b >> 16) & 0x3F] ^ kSp[1][(b >> 24) & 0x3F]));
}

// The initial permutation: five exchanges of bit groups between the halves,
// which are then held rotated left by one bit. From the block words (left =
// the first) to the halves the rounds work on; a permutation of bits, so it
// commutes with XOR.
inline void des_ip(std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t t;
    t = ((left >> 4) ^ right) & 0x0F0F0F0Fu;
    right ^= t;
    left ^= t << 4;
    t = ((left >> 16) ^ right) & 0x0000FFFFu;
    right ^= t;
    left ^= t << 16;
    t = ((right >> 2) ^ left) & 0x33333333u;
    left ^= t;
    right ^= t << 2;
    t = ((right >> 8) ^ left) & 0x00FF00FFu;
    left ^= t;
    right ^= t << 8;
    right = std::rotl(right, 1);
    t = (left ^ right) & 0xAAAAAAAAu;
    left ^= t;
    right ^= t;
    left = std::rotl(left, 1);
}

// The final permutation, the initial one undone with the last swap: from the
// halves after the rounds to the block words (left = the first). The initial
// permutation of its result gives the two halves back exchanged.
inline void des_fp(std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t t;
    right = std::rotr(right, 1);
    t = (left ^ right) & 0xAAAAAAAAu;
    left ^= t;
    right ^= t;
    left = std::rotr(left, 1);
    t = ((left >> 8) ^ right) & 0x00FF00FFu;
    right ^= t;
    left ^= t << 8;
    t = ((left >> 2) ^ right) & 0x33333333u;
    right ^= t;
    left ^= t << 2;
    t = ((right >> 16) ^ left) & 0x0000FFFFu;
    left ^= t;
    right ^= t << 16;
    t = ((right >> 4) ^ left) & 0x0F0F0F0Fu;
    left ^= t;
    right ^= t << 4;
    const std::uint32_t first = right;
    right = left;
    left = first;
}

// Sixteen rounds on N blocks at once, in pairs; the halves trade roles
// instead of places.
template <std::size_t N>
inline void des_rounds(std::uint32_t (&left)[N], std::uint32_t (&right)[N], const std::uint32_t* rk) {
    for (int i = 0; i < 32; i += 4) {
        for (std::size_t j = 0; j < N; ++j) left[j] ^= des_f(right[j], rk[i], rk[i + 1]);
        for (std::size_t j = 0; j < N; ++j) right[j] ^= des_f(left[j], rk[i + 2], rk[i + 3]);
    }
}

inline void des_rounds(std::uint32_t& left, std::uint32_t& right, const std::uint32_t* rk) {
    std::uint32_t l[1] = {left}, r[1] = {right};
    des_rounds<1>(l, r, rk);
    left = l[0];
    right = r[0];
}

// Three passes: between two of them the final permutation and the initial
// one cancel but for the exchange of the halves.
template <std::size_t N>
inline void tdea_rounds(std::uint32_t (&left)[N], std::uint32_t (&right)[N], const std::uint32_t (&rk)[3][32]) {
    des_rounds<N>(left, right, rk[0]);
    des_rounds<N>(right, left, rk[1]);
    des_rounds<N>(left, right, rk[2]);
}

}  // namespace

void des_key_schedule(std::uint32_t round_keys[32], const std::uint8_t key[8], bool encrypt) {
    auto key_bit = [key](int n) -> std::uint32_t { return (key[n >> 3] >> (7 - (n & 7))) & 1u; };
    std::uint32_t c = 0, d = 0;
    for (int i = 0; i < 28; ++i) {
        c = c << 1 | key_bit(kPc1[i]);
        d = d << 1 | key_bit(kPc1[28 + i]);
    }
    std::uint64_t cd = 0;
    std::uint32_t group[8];
    for (int round = 0; round < 16; ++round) {
        cd = std::uint64_t{rotl28(c, kRotationTotal[round])} << 28 | rotl28(d, kRotationTotal[round]);
        for (std::uint32_t& g : group) g = 0;
        for (int j = 0; j < 48; ++j)
            group[j / 6] = group[j / 6] << 1 | static_cast<std::uint32_t>((cd >> (55 - kPc2[j])) & 1u);
        const int slot = encrypt ? round : 15 - round;
        round_keys[2 * slot] = group[0] << 24 | group[2] << 16 | group[4] << 8 | group[6];
        round_keys[2 * slot + 1] = group[1] << 24 | group[3] << 16 | group[5] << 8 | group[7];
    }
    // The halves and the groups are key material.
    wipe_bytes(&c, sizeof c);
    wipe_bytes(&d, sizeof d);
    wipe_bytes(&cd, sizeof cd);
    wipe_bytes(group, sizeof group);
}

void des_block(std::uint32_t block[2], const std::uint32_t round_keys[32]) {
    std::uint32_t left = block[0], right = block[1];
    des_ip(left, right);
    des_rounds(left, right, round_keys);
    des_fp(left, right);
    block[0] = left;
    block[1] = right;
}

void tdea_block(std::uint32_t block[2], const std::uint32_t (&round_keys)[3][32]) {
    std::uint32_t left[1] = {block[0]}, right[1] = {block[1]};
    des_ip(left[0], right[0]);
    tdea_rounds<1>(left, right, round_keys);
    des_fp(left[0], right[0]);
    block[0] = left[0];
    block[1] = right[0];
}

void tdea_key_schedule(std::uint32_t (&round_keys)[3][32], const std::uint8_t key[24], bool encrypt) {
    if (encrypt) {
        des_key_schedule(round_keys[0], key, true);
        des_key_schedule(round_keys[1], key + 8, false);
        des_key_schedule(round_keys[2], key + 16, true);
    } else {
        des_key_schedule(round_keys[0], key + 16, false);
        des_key_schedule(round_keys[1], key + 8, true);
        des_key_schedule(round_keys[2], key, false);
    }
}

// ---- The mode layer's view. ----

namespace {

// The rounds of one context: sixteen, or Triple DES's three passes.
template <std::size_t N>
inline void passes(const DesContext& c, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) {
    des_rounds<N>(l, r, c.round_keys);
}

template <std::size_t N>
inline void passes(const TdeaContext& c, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) {
    tdea_rounds<N>(l, r, c.round_keys);
}

}  // namespace

template <class Ctx>
template <bool Forward, std::size_t N>
void DesModeTraits<Ctx>::crypt(const Ctx& c, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) {
    for (std::size_t j = 0; j < N; ++j) des_ip(l[j], r[j]);
    passes<N>(c, l, r);
    for (std::size_t j = 0; j < N; ++j) des_fp(l[j], r[j]);
}

template <class Ctx>
void DesModeTraits<Ctx>::enter(std::uint32_t& l, std::uint32_t& r) {
    des_ip(l, r);
}

template <class Ctx>
void DesModeTraits<Ctx>::rounds(const Ctx& c, std::uint32_t& l, std::uint32_t& r) {
    std::uint32_t a[1] = {l}, b[1] = {r};
    passes<1>(c, a, b);
    l = a[0];
    r = b[0];
}

template <class Ctx>
void DesModeTraits<Ctx>::leave(const Ctx&, std::uint32_t& l, std::uint32_t& r) {
    des_fp(l, r);
}

template <class Ctx>
void DesModeTraits<Ctx>::encrypt_blocks(const Ctx& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, in += kDesBlock, out += kDesBlock) {
        std::uint32_t l[1] = {load_be32(in)}, r[1] = {load_be32(in + 4)};
        crypt<true, 1>(c, l, r);
        store_be32(out, l[0]);
        store_be32(out + 4, r[0]);
    }
}

template <class Ctx>
void DesModeTraits<Ctx>::decrypt_blocks(const Ctx& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    encrypt_blocks(c, in, out, n);
}

template <class Ctx>
void DesModeTraits<Ctx>::whole_blocks(Ctx& c, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    block64_whole_blocks<DesModeTraits<Ctx>>(c, out, in, n);
}

template <class Ctx>
void DesModeTraits<Ctx>::cbc_mac(const Ctx& c, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    block64_cbc_mac<DesModeTraits<Ctx>>(c, mac, in, n);
}

template struct DesModeTraits<DesContext>;
template struct DesModeTraits<TdeaContext>;

std::int32_t des_init(DesContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                      std::uint32_t encrypt, const std::uint8_t* iv) {
    if (key == nullptr) return BAD_KEY_ERROR;
    if (const std::int32_t rc = mode_setup<DesCipher>(ctx, mode, iv, encrypt); rc != 0) return rc;
    if (key_length != kDesKey) return BAD_KEY_LEN_ERROR;
    des_key_schedule(ctx.round_keys, key, !mode_wants_decrypt_schedule(mode, encrypt));
    return 0;
}

std::int32_t des_transform(DesContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length) {
    return mode_transform<DesCipher>(ctx, output, input, length);
}

void des_wipe(DesContext* ctx) {
    if (ctx != nullptr) wipe_object(*ctx);
}

std::int32_t tdea_init(TdeaContext& ctx, std::int32_t mode, const std::uint8_t* key, std::uint32_t encrypt,
                       const std::uint8_t* iv) {
    if (key == nullptr) return BAD_KEY_ERROR;
    if (const std::int32_t rc = mode_setup<TdeaCipher>(ctx, mode, iv, encrypt); rc != 0) return rc;
    tdea_key_schedule(ctx.round_keys, key, !mode_wants_decrypt_schedule(mode, encrypt));
    return 0;
}

std::int32_t tdea_transform(TdeaContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length) {
    return mode_transform<TdeaCipher>(ctx, output, input, length);
}

void tdea_wipe(TdeaContext* ctx) {
    if (ctx != nullptr) wipe_object(*ctx);
}

}  // namespace quelvor
