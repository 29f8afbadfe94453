// The bitsliced Rijndael round over eight 64-bit words, shared by the
// constant-time portable engines of AES (aes_ct.cpp) and of the
// variable-block cipher (rijndael_ct.cpp).
//
// Layout. Word i holds bit i (0 = least significant) of 64 state bytes. The
// word is four 16-bit lanes, one per row of the state: the byte of row r,
// column c of block k sits at bit 16 r + P c + k, where P blocks of Nb
// columns share the word (P Nb <= 16; with Nb = 6 the top four bits of each
// lane stay unused). ShiftRows is then a rotation inside each lane, and the
// rows of a column are the lanes, so MixColumns is a rotation of the word by
// whole lanes. No step indexes memory by state or key bits, and none
// branches on them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "err/memory.hpp"

namespace quelvor::bitslice {

// Every helper here sits in a loop of rounds over a few words: inlined, the
// words stay in registers; called, each round would spill all eight.
#define QV_BS_INLINE [[gnu::always_inline]] inline

// A word is a 64-bit integer, or two of them side by side (GCC's generic
// vectors: the SSE2 registers every x86-64 has, or pairs of integer
// registers elsewhere), which runs two groups of 64 bytes for the price of
// one. Every operation below acts on each 64-bit half alone.
using Word1 = std::uint64_t;
using Word2 = std::uint64_t __attribute__((vector_size(16)));

template <class W>
using PlanesOf = W[8];
using Planes = PlanesOf<Word1>;

// Exchanges the bits of b under mask with those of a under mask << n.
template <class W>
QV_BS_INLINE void swap_move(W& a, W& b, std::uint64_t mask, int n) {
    const W t = ((a >> n) ^ b) & mask;
    b ^= t;
    a ^= t << n;
}

// Transposes the 8 x 8 bit matrix of each byte lane: afterwards bit j of byte
// L of word i is what bit i of byte L of word j was. Its own inverse.
template <class W>
QV_BS_INLINE void transpose(PlanesOf<W>& w) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; j += 2) swap_move(w[j], w[j + 1], 0x5555555555555555, 1);
#pragma GCC unroll 8
    for (int j : {0, 1, 4, 5}) swap_move(w[j], w[j + 2], 0x3333333333333333, 2);
#pragma GCC unroll 8
    for (int j = 0; j < 4; ++j) swap_move(w[j], w[j + 4], 0x0F0F0F0F0F0F0F0F, 4);
}

// The byte that the transposition takes to bit p of the planes: loading 64
// bytes as eight little-endian words and transposing puts byte 8 (p mod 8) +
// p / 8 at bit p.
constexpr int byte_for_bit(int p) { return 8 * (p & 7) + (p >> 3); }

QV_BS_INLINE std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t v = 0;
#pragma GCC unroll 8
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

QV_BS_INLINE void store_le64(std::uint8_t* p, std::uint64_t v) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

// 64 bytes in the transposition's order to planes, and back.
QV_BS_INLINE void to_planes(Planes& q, const std::uint8_t* bytes) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) q[j] = load_le64(bytes + 8 * j);
    transpose(q);
}

QV_BS_INLINE void from_planes(std::uint8_t* bytes, Planes& q) {
    transpose(q);
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) store_le64(bytes + 8 * j, q[j]);
}

// Two groups of 64 bytes, one in each half of the words: the first at bytes,
// the second at bytes + 64.
QV_BS_INLINE void to_planes(PlanesOf<Word2>& q, const std::uint8_t* bytes) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) q[j] = Word2{load_le64(bytes + 8 * j), load_le64(bytes + 64 + 8 * j)};
    transpose(q);
}

QV_BS_INLINE void from_planes(std::uint8_t* bytes, PlanesOf<Word2>& q) {
    transpose(q);
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        store_le64(bytes + 8 * j, q[j][0]);
        store_le64(bytes + 64 + 8 * j, q[j][1]);
    }
}

// The S-box as a circuit of 32 ANDs and 83 XORs and XNORs (Boyar and
// Peralta's): a linear layer into 22 sums, the inversion in GF(2^8) through
// its subfields, and a linear layer that also applies the affine map.
template <class W>
QV_BS_INLINE void sub_bytes(PlanesOf<W>& q) {
    const W x0 = q[7], x1 = q[6], x2 = q[5], x3 = q[4], x4 = q[3], x5 = q[2], x6 = q[1], x7 = q[0];
    const W y14 = x3 ^ x5, y13 = x0 ^ x6, y9 = x0 ^ x3, y8 = x0 ^ x5;
    const W t0 = x1 ^ x2, y1 = t0 ^ x7, y4 = y1 ^ x3, y12 = y13 ^ y14;
    const W y2 = y1 ^ x0, y5 = y1 ^ x6, y3 = y5 ^ y8, t1 = x4 ^ y12;
    const W y15 = t1 ^ x5, y20 = t1 ^ x1, y6 = y15 ^ x7, y10 = y15 ^ t0;
    const W y11 = y20 ^ y9, y7 = x7 ^ y11, y17 = y10 ^ y11, y19 = y10 ^ y8;
    const W y16 = t0 ^ y11, y21 = y13 ^ y16, y18 = x0 ^ y16;

    const W t2 = y12 & y15, t3 = y3 & y6, t4 = t3 ^ t2, t5 = y4 & x7;
    const W t6 = t5 ^ t2, t7 = y13 & y16, t8 = y5 & y1, t9 = t8 ^ t7;
    const W t10 = y2 & y7, t11 = t10 ^ t7, t12 = y9 & y11, t13 = y14 & y17;
    const W t14 = t13 ^ t12, t15 = y8 & y10, t16 = t15 ^ t12, t17 = t4 ^ t14;
    const W t18 = t6 ^ t16, t19 = t9 ^ t14, t20 = t11 ^ t16, t21 = t17 ^ y20;
    const W t22 = t18 ^ y19, t23 = t19 ^ y21, t24 = t20 ^ y18;

    const W t25 = t21 ^ t22, t26 = t21 & t23, t27 = t24 ^ t26, t28 = t25 & t27;
    const W t29 = t28 ^ t22, t30 = t23 ^ t24, t31 = t22 ^ t26, t32 = t31 & t30;
    const W t33 = t32 ^ t24, t34 = t23 ^ t33, t35 = t27 ^ t33, t36 = t24 & t35;
    const W t37 = t36 ^ t34, t38 = t27 ^ t36, t39 = t29 & t38, t40 = t25 ^ t39;

    const W t41 = t40 ^ t37, t42 = t29 ^ t33, t43 = t29 ^ t40, t44 = t33 ^ t37;
    const W t45 = t42 ^ t41;
    const W z0 = t44 & y15, z1 = t37 & y6, z2 = t33 & x7, z3 = t43 & y16;
    const W z4 = t40 & y1, z5 = t29 & y7, z6 = t42 & y11, z7 = t45 & y17;
    const W z8 = t41 & y10, z9 = t44 & y12, z10 = t37 & y3, z11 = t33 & y4;
    const W z12 = t43 & y13, z13 = t40 & y5, z14 = t29 & y2, z15 = t42 & y9;
    const W z16 = t45 & y14, z17 = t41 & y8;

    const W t46 = z15 ^ z16, t47 = z10 ^ z11, t48 = z5 ^ z13, t49 = z9 ^ z10;
    const W t50 = z2 ^ z12, t51 = z2 ^ z5, t52 = z7 ^ z8, t53 = z0 ^ z3;
    const W t54 = z6 ^ z7, t55 = z16 ^ z17, t56 = z12 ^ t48, t57 = t50 ^ t53;
    const W t58 = z4 ^ t46, t59 = z3 ^ t54, t60 = t46 ^ t57, t61 = z14 ^ t57;
    const W t62 = t52 ^ t58, t63 = t49 ^ t58, t64 = z4 ^ t59, t65 = t61 ^ t62;
    const W t66 = z1 ^ t63, t67 = t64 ^ t65;
    const W s3 = t53 ^ t66;
    q[7] = t59 ^ t63;
    q[6] = t64 ^ ~s3;
    q[5] = t55 ^ ~t67;
    q[4] = s3;
    q[3] = t51 ^ t66;
    q[2] = t47 ^ t65;
    q[1] = t56 ^ ~t62;
    q[0] = t48 ^ ~t60;
}

// The affine map v -> L(v) xor 05, with L(v) = v<<<1 xor v<<<3 xor v<<<6.
// Since the S-box is S(x) = A(x^-1) xor 63 and L inverts A, the inverse
// S-box is this map, then S, then this map again.
template <class W>
QV_BS_INLINE void inverse_affine(PlanesOf<W>& q) {
    const W a0 = q[0], a1 = q[1], a2 = q[2], a3 = q[3], a4 = q[4], a5 = q[5], a6 = q[6], a7 = q[7];
    q[0] = ~(a7 ^ a5 ^ a2);
    q[1] = a0 ^ a6 ^ a3;
    q[2] = ~(a1 ^ a7 ^ a4);
    q[3] = a2 ^ a0 ^ a5;
    q[4] = a3 ^ a1 ^ a6;
    q[5] = a4 ^ a2 ^ a7;
    q[6] = a5 ^ a3 ^ a0;
    q[7] = a6 ^ a4 ^ a1;
}

template <class W>
QV_BS_INLINE void inv_sub_bytes(PlanesOf<W>& q) {
    inverse_affine(q);
    sub_bytes(q);
    inverse_affine(q);
}

// The lanes' ShiftRows for Nb columns of P blocks: row r of each lane moves
// left by Shift[r] columns (its byte at column c comes from column c +
// Shift[r]). The bits above the P Nb used in a lane stay zero.
// Row R of every lane of x, rotated: column c takes column c + S, a shift
// down by S P bits, and the S columns that wrap come from the bottom,
// shifted up.
template <int Nb, int P, int R, int S, class W>
QV_BS_INLINE W rotate_row(W x) {
    constexpr int w = Nb * P, down = S * P, up = w - down;
    constexpr std::uint64_t lane = (std::uint64_t{1} << w) - 1;
    constexpr std::uint64_t low = ((std::uint64_t{1} << up) - 1) << (16 * R);
    constexpr std::uint64_t high = (lane << (16 * R)) & ~low;
    return ((x >> down) & low) | ((x << up) & high);
}

// The lanes' ShiftRows for Nb columns of P blocks: row r moves left by Sr
// columns (its byte at column c comes from column c + Sr, modulo Nb). The
// bits above the P Nb used in a lane stay zero.
template <int Nb, int P, int S1, int S2, int S3, class W>
QV_BS_INLINE W rotate_rows(W x) {
    constexpr std::uint64_t lane = (std::uint64_t{1} << (Nb * P)) - 1;
    return (x & lane) | rotate_row<Nb, P, 1, S1>(x) | rotate_row<Nb, P, 2, S2>(x) | rotate_row<Nb, P, 3, S3>(x);
}

template <int Nb, int P, int S1, int S2, int S3, class W>
QV_BS_INLINE void shift_rows(PlanesOf<W>& q) {
#pragma GCC unroll 8
    for (auto& v : q) v = rotate_rows<Nb, P, S1, S2, S3>(v);
}

// Rotations by whole lanes: row r of the result is row r + n of x.
template <class W>
QV_BS_INLINE W rows_up(W x, int n) { return (x >> (16 * n)) | (x << (64 - 16 * n)); }

// Multiplication by x in GF(2^8), x^8 = x^4 + x^3 + x + 1, on planes.
template <class W>
QV_BS_INLINE void times_x(PlanesOf<W>& o, const PlanesOf<W>& a) {
    const W top = a[7];
    o[7] = a[6];
    o[6] = a[5];
    o[5] = a[4];
    o[4] = a[3] ^ top;
    o[3] = a[2] ^ top;
    o[2] = a[1];
    o[1] = a[0] ^ top;
    o[0] = top;
}

// Each column times 03 x^3 + 01 x^2 + 01 x + 02: row r becomes
// 2 (a_r + a_r+1) + a_r+1 + a_r+2 + a_r+3.
template <class W>
QV_BS_INLINE void mix_columns(PlanesOf<W>& q) {
    PlanesOf<W> t, t2;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) t[i] = q[i] ^ rows_up(q[i], 1);
    times_x(t2, t);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) q[i] = t2[i] ^ rows_up(q[i], 1) ^ rows_up(t[i], 2);
}

// The inverse: first a_r += 4 (a_r + a_r+2) in every row, then MixColumns.
template <class W>
QV_BS_INLINE void inv_mix_columns(PlanesOf<W>& q) {
    PlanesOf<W> t, t2;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) t[i] = q[i] ^ rows_up(q[i], 2);
    times_x(t2, t);
    times_x(t, t2);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) q[i] ^= t[i];
    mix_columns(q);
}

// The same key planes in every half of the words.
template <class W>
QV_BS_INLINE void add_round_key(PlanesOf<W>& q, const std::uint64_t* k) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) q[i] ^= k[i];
}

// ---- Batches of blocks of Nb columns, and the whole cipher on them. ----

// Blocks per batch for Nb columns.
constexpr int blocks_per_batch(int nb) { return 16 / nb; }

// For each of the 64 bytes the transposition reads, the byte of the batch of
// blocks it holds (block k, column c, row r at k 4 Nb + 4 c + r), or -1 for
// the unused bits of a lane.
template <int Nb>
constexpr std::array<int, 64> make_batch_map() {
    constexpr int p = blocks_per_batch(Nb);
    std::array<int, 64> m{};
    for (auto& v : m) v = -1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < Nb; ++c)
            for (int k = 0; k < p; ++k) m[byte_for_bit(16 * r + p * c + k)] = k * 4 * Nb + 4 * c + r;
    return m;
}

template <int Nb>
constexpr std::array<int, 64> kBatchMap = make_batch_map<Nb>();

// For each byte of one block, the byte of the transposition's order that
// holds it when the block is the first of its batch.
template <int Nb>
constexpr std::array<int, 4 * Nb> make_first_block_map() {
    std::array<int, 4 * Nb> m{};
    for (int i = 0; i < 64; ++i)
        if (kBatchMap<Nb>[i] >= 0 && kBatchMap<Nb>[i] < 4 * Nb) m[kBatchMap<Nb>[i]] = i;
    return m;
}

template <int Nb>
constexpr std::array<int, 4 * Nb> kFirstBlockMap = make_first_block_map<Nb>();

// Blocks [0, count) of a batch to planes; the missing ones count as zero.
template <int Nb>
void load_batch(Planes& q, const std::uint8_t* in, int count) {
    const int limit = count * 4 * Nb;
    std::uint8_t bytes[64];
    for (int i = 0; i < 64; ++i) {
        const int from = kBatchMap<Nb>[i];
        bytes[i] = from >= 0 && from < limit ? in[from] : 0;
    }
    to_planes(q, bytes);
    wipe_bytes(bytes, sizeof bytes);
}

template <int Nb>
void store_batch(std::uint8_t* out, Planes& q, int count) {
    const int limit = count * 4 * Nb;
    std::uint8_t bytes[64];
    from_planes(bytes, q);
    for (int i = 0; i < 64; ++i) {
        const int to = kBatchMap<Nb>[i];
        if (to >= 0 && to < limit) out[to] = bytes[i];
    }
    wipe_bytes(bytes, sizeof bytes);
}

// Two whole batches, one in each half of the words. The bytes the map leaves
// out stay as the caller zeroed them.
template <int Nb>
QV_BS_INLINE void load_pair(PlanesOf<Word2>& q, const std::uint8_t* in, std::uint8_t (&bytes)[128]) {
    constexpr int half = blocks_per_batch(Nb) * 4 * Nb;
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        const int from = kBatchMap<Nb>[i];
        if (from >= 0) {
            bytes[i] = in[from];
            bytes[64 + i] = in[half + from];
        }
    }
    to_planes(q, bytes);
}

template <int Nb>
QV_BS_INLINE void store_pair(std::uint8_t* out, PlanesOf<Word2>& q, std::uint8_t (&bytes)[128]) {
    constexpr int half = blocks_per_batch(Nb) * 4 * Nb;
    from_planes(bytes, q);
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        const int to = kBatchMap<Nb>[i];
        if (to >= 0) {
            out[to] = bytes[i];
            out[half + to] = bytes[64 + i];
        }
    }
}

// ShiftRows offsets of rows 1 to 3: (1, 2, 3) up to six columns, (1, 3, 4)
// with eight.
template <int Nb>
constexpr int kShift2 = Nb == 8 ? 3 : 2;
template <int Nb>
constexpr int kShift3 = Nb == 8 ? 4 : 3;

template <int Nb, class W>
QV_BS_INLINE void shift_rows(PlanesOf<W>& q) {
    shift_rows<Nb, blocks_per_batch(Nb), 1, kShift2<Nb>, kShift3<Nb>>(q);
}

// The inverse rotates each row the rest of the way round.
template <int Nb, class W>
QV_BS_INLINE void inv_shift_rows(PlanesOf<W>& q) {
    shift_rows<Nb, blocks_per_batch(Nb), Nb - 1, Nb - kShift2<Nb>, Nb - kShift3<Nb>>(q);
}

// Keys: the Nr + 1 round keys as planes (slice_key), in the order of use.
using KeyPlanes = std::uint64_t[8];

template <int Nb, class W>
QV_BS_INLINE void encrypt(const KeyPlanes* keys, int nr, PlanesOf<W>& q) {
    add_round_key(q, keys[0]);
    for (int r = 1; r < nr; ++r) {
        sub_bytes(q);
        shift_rows<Nb, W>(q);
        mix_columns(q);
        add_round_key(q, keys[r]);
    }
    sub_bytes(q);
    shift_rows<Nb, W>(q);
    add_round_key(q, keys[nr]);
}

// The inverse cipher under the cipher's own round keys (keys[Nr] first).
template <int Nb, class W>
QV_BS_INLINE void decrypt(const KeyPlanes* keys, int nr, PlanesOf<W>& q) {
    add_round_key(q, keys[nr]);
    for (int r = nr - 1; r > 0; --r) {
        inv_shift_rows<Nb, W>(q);
        inv_sub_bytes(q);
        add_round_key(q, keys[r]);
        inv_mix_columns(q);
    }
    inv_shift_rows<Nb, W>(q);
    inv_sub_bytes(q);
    add_round_key(q, keys[0]);
}

// The equivalent inverse cipher, whose round keys (InvMixColumns applied to
// all but the first and the last) come in the order of use.
template <int Nb, class W>
QV_BS_INLINE void decrypt_equivalent(const KeyPlanes* keys, int nr, PlanesOf<W>& q) {
    add_round_key(q, keys[0]);
    for (int r = 1; r < nr; ++r) {
        inv_shift_rows<Nb, W>(q);
        inv_sub_bytes(q);
        inv_mix_columns(q);
        add_round_key(q, keys[r]);
    }
    inv_shift_rows<Nb, W>(q);
    inv_sub_bytes(q);
    add_round_key(q, keys[nr]);
}

enum class Direction { encrypt, decrypt, decrypt_equivalent };

template <int Nb, Direction D, class W>
QV_BS_INLINE void run(const KeyPlanes* keys, int nr, PlanesOf<W>& q) {
    if constexpr (D == Direction::encrypt) encrypt<Nb>(keys, nr, q);
    else if constexpr (D == Direction::decrypt) decrypt<Nb>(keys, nr, q);
    else decrypt_equivalent<Nb>(keys, nr, q);
}

// Whole pairs of batches through the two-wide words; then a batch at a time
// (the last one short, its missing blocks zero and not written).
template <int Nb, Direction D>
void run_blocks(const KeyPlanes* keys, int nr, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    constexpr std::size_t p = blocks_per_batch(Nb), b = 4 * Nb;
    if (blocks >= 2 * p) {
        PlanesOf<Word2> q;
        std::uint8_t bytes[128] = {};
        for (; blocks >= 2 * p; blocks -= 2 * p, in += 2 * p * b, out += 2 * p * b) {
            load_pair<Nb>(q, in, bytes);
            run<Nb, D>(keys, nr, q);
            store_pair<Nb>(out, q, bytes);
        }
        wipe_bytes(bytes, sizeof bytes);
        wipe_bytes(&q, sizeof q);
    }
    if (blocks == 1) {  // the chained modes' case: one block, moved alone
        std::uint8_t bytes[64] = {};
#pragma GCC unroll 32
        for (std::size_t i = 0; i < b; ++i) bytes[kFirstBlockMap<Nb>[i]] = in[i];
        Planes q;
        to_planes(q, bytes);
        run<Nb, D>(keys, nr, q);
        from_planes(bytes, q);
#pragma GCC unroll 32
        for (std::size_t i = 0; i < b; ++i) out[i] = bytes[kFirstBlockMap<Nb>[i]];
        wipe_bytes(bytes, sizeof bytes);
        wipe_bytes(q, sizeof q);
        return;
    }
    while (blocks > 0) {
        const int count = static_cast<int>(blocks < p ? blocks : p);
        Planes q;
        load_batch<Nb>(q, in, count);
        run<Nb, D>(keys, nr, q);
        store_batch<Nb>(out, q, count);
        wipe_bytes(q, sizeof q);
        in += count * b;
        out += count * b;
        blocks -= static_cast<std::size_t>(count);
    }
}

// One round key, bytes in the block's order, as planes with the key in every
// block's place.
template <int Nb>
void slice_key(KeyPlanes& planes, const std::uint8_t* key) {
    std::uint8_t bytes[64] = {};
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        const int from = kBatchMap<Nb>[i];
        // Each byte read from the key itself: Clang otherwise loads the key
        // into a register and leaves a copy of it in a stack slot of its own.
        const std::uint8_t* k = key;
        asm("" : "+r"(k));
        if (from >= 0) bytes[i] = k[from % (4 * Nb)];
    }
    to_planes(planes, bytes);
    wipe_bytes(bytes, sizeof bytes);
}

// ---- Key schedules without lookups. ----

// The S-box on each byte of a word, through the circuit with one byte per bit
// of the planes.
inline std::uint32_t sub_word(std::uint32_t w) {
    Planes q{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) q[i] |= std::uint64_t{(w >> (8 * j + i)) & 1u} << j;
    sub_bytes(q);
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) r |= static_cast<std::uint32_t>((q[i] >> j) & 1u) << (8 * j + i);
    wipe_bytes(q, sizeof q);
    return r;
}

// Multiplication by x of the four bytes of a word at once.
constexpr std::uint32_t times_x4(std::uint32_t v) {
    return ((v & 0x7F7F7F7F) << 1) ^ (((v >> 7) & 0x01010101) * 0x1B);
}

constexpr std::uint32_t rotr32(std::uint32_t v, int bits) { return (v >> bits) | (v << (32 - bits)); }

// InvMixColumns of one column held as a little-endian word (row r in byte r),
// by arithmetic: a_r += 4 (a_r + a_r+2), then MixColumns.
constexpr std::uint32_t inv_mix_column(std::uint32_t a) {
    a ^= times_x4(times_x4(a ^ rotr32(a, 16)));
    const std::uint32_t t = a ^ rotr32(a, 8);
    return times_x4(t) ^ rotr32(a, 8) ^ rotr32(t, 16);
}

}  // namespace quelvor::bitslice
