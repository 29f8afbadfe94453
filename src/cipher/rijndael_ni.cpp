// The AES-NI engine of the variable-block cipher. A block of Nb columns lies
// in one XMM register (Nb = 4) or two (columns 0-3 and 4-7; with Nb = 6 the
// second holds two columns and its upper half is never read).
//
// One round is AESENC on each register, which applies SubBytes, AES's own
// ShiftRows (row r left by r within the register's four columns), MixColumns
// and the round key. SubBytes acts on each byte alone, so it may come after a
// byte permutation as well as before: each round first gathers, with PSHUFB
// from both registers and an OR, the bytes that AES's ShiftRows will move
// into place, so that what AESENC's ShiftRows leaves is Rijndael's ShiftRows
// for Nb columns (offsets 1, 2, 3 for Nb = 6 and 1, 3, 4 for Nb = 8). With
// Nb = 4 the two are the same and nothing moves. Decryption runs the
// equivalent inverse cipher the same way with AESDEC, its InvShiftRows and
// the context's inverse round keys. The permutations depend on Nb alone, and
// no address depends on the key or the data.
#include "cipher/rijndael.hpp"
#include "err/vector_wipe.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#define QV_RNI_TARGET "aes,ssse3,sse4.1"
// The helpers below run inside the round loop of a group of blocks: inlined,
// the group's registers stay in place across the round; called, each call
// would pass them through memory.
#define QV_RNI_INLINE [[gnu::target(QV_RNI_TARGET), gnu::always_inline]] inline
#define QV_RNI_FN [[gnu::target(QV_RNI_TARGET)]]

namespace quelvor {

bool rijndael_ni_usable() {
    const CpuFeatures& f = cpu_features();
    return f.aes_ni && f.ssse3 && f.sse41;
}

namespace {

// Offset of row r in Rijndael's ShiftRows for Nb columns.
constexpr int shift_of(int nb, int r) {
    return r == 0 ? 0 : r == 1 ? 1 : r == 2 ? (nb == 8 ? 3 : 2) : (nb == 8 ? 4 : 3);
}

// PSHUFB controls: m[to][from] picks from register `from` the bytes of
// register `to`; -128 leaves a byte to the other register (zero here).
struct Gather {
    std::int8_t m[2][2][16];
};

// For output column C = 4 j + c, row r: AES's ShiftRows (or InvShiftRows)
// takes byte (c + r) mod 4 (or (c - r) mod 4) of the register's row r, which
// must hold the state's byte at column C + s_r (or C - s_r) modulo Nb.
template <int Nb, bool Inverse>
constexpr Gather make_gather() {
    Gather g{};
    for (auto& to : g.m)
        for (auto& from : to)
            for (auto& b : from) b = -128;
    for (int j = 0; j < 2; ++j)
        for (int c = 0; c < 4; ++c) {
            const int col = 4 * j + c;
            if (col >= Nb) continue;
            for (int r = 0; r < 4; ++r) {
                const int s = shift_of(Nb, r);
                const int at = Inverse ? 4 * ((c - r + 4) % 4) + r : 4 * ((c + r) % 4) + r;
                const int src = 4 * (Inverse ? (col - s + Nb) % Nb : (col + s) % Nb) + r;
                g.m[j][src / 16][at] = static_cast<std::int8_t>(src % 16);
            }
        }
    return g;
}

template <int Nb, bool Inverse>
constexpr Gather kGather = make_gather<Nb, Inverse>();

// With eight columns the two bytes at one position of the two registers
// (columns c and c + 4) always go to different registers, so one blend can
// first bring each output register's bytes into one register at the places
// they had, and one PSHUFB per register then moves them (two shuffles and two
// blends a block instead of four shuffles and two ORs). The blend takes the
// second register where `take_second` has its top bit set.
struct Blend {
    std::int8_t take_second[16];
    std::int8_t shuffle[2][16];
    bool valid;
};

template <bool Inverse>
constexpr Blend make_blend() {
    const Gather g = make_gather<8, Inverse>();
    Blend b{};
    b.valid = true;
    int wants[16] = {};  // per position: 0 unset, 1 first register for output 0, 2 second
    for (int j = 0; j < 2; ++j)
        for (int at = 0; at < 16; ++at)
            for (int from = 0; from < 2; ++from) {
                const int pos = g.m[j][from][at];
                if (pos < 0) continue;
                b.shuffle[j][at] = static_cast<std::int8_t>(pos);
                // Output 0 reads the blend (second register where marked),
                // output 1 the opposite blend.
                const int second_for_output0 = (from == 1) == (j == 0) ? 2 : 1;
                if (wants[pos] != 0 && wants[pos] != second_for_output0) b.valid = false;
                wants[pos] = second_for_output0;
            }
    for (int pos = 0; pos < 16; ++pos) b.take_second[pos] = wants[pos] == 2 ? -128 : 0;
    return b;
}

template <bool Inverse>
constexpr Blend kBlend = make_blend<Inverse>();
static_assert(kBlend<false>.valid && kBlend<true>.valid);

QV_RNI_INLINE __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// A block of Nb columns as registers, and back.
template <int Nb>
QV_RNI_INLINE void load_block(__m128i (&s)[2], const std::uint8_t* p) {
    s[0] = load(p);
    if constexpr (Nb == 6) s[1] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    else if constexpr (Nb == 8) s[1] = load(p + 16);
    else s[1] = _mm_setzero_si128();
}

template <int Nb>
QV_RNI_INLINE void store_block(std::uint8_t* p, const __m128i (&s)[2]) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), s[0]);
    if constexpr (Nb == 6) _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), s[1]);
    else if constexpr (Nb == 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), s[1]);
}

template <int Nb>
QV_RNI_INLINE void xor_block(__m128i (&s)[2], const __m128i (&k)[2]) {
    s[0] = _mm_xor_si128(s[0], k[0]);
    if constexpr (Nb != 4) s[1] = _mm_xor_si128(s[1], k[1]);
}

template <int Nb>
QV_RNI_INLINE void load_key(__m128i (&k)[2], const std::uint8_t* p) {
    k[0] = load(p);
    k[1] = Nb == 4 ? _mm_setzero_si128() : load(p + 16);
}

// The permutation ahead of AESENC/AESDEC on N blocks.
template <int Nb, bool Inverse, int N>
QV_RNI_INLINE void arrange(__m128i (&s)[N][2]) {
    if constexpr (Nb == 8) {
        const Blend& bl = kBlend<Inverse>;
        const __m128i take = load(bl.take_second), s0 = load(bl.shuffle[0]), s1 = load(bl.shuffle[1]);
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) {
            const __m128i a = _mm_blendv_epi8(s[i][0], s[i][1], take);
            const __m128i b = _mm_blendv_epi8(s[i][1], s[i][0], take);
            s[i][0] = _mm_shuffle_epi8(a, s0);
            s[i][1] = _mm_shuffle_epi8(b, s1);
        }
    } else if constexpr (Nb == 6) {
        const Gather& g = kGather<Nb, Inverse>;
        const __m128i m00 = load(g.m[0][0]), m01 = load(g.m[0][1]);
        const __m128i m10 = load(g.m[1][0]), m11 = load(g.m[1][1]);
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) {
            const __m128i a = _mm_or_si128(_mm_shuffle_epi8(s[i][0], m00), _mm_shuffle_epi8(s[i][1], m01));
            const __m128i b = _mm_or_si128(_mm_shuffle_epi8(s[i][0], m10), _mm_shuffle_epi8(s[i][1], m11));
            s[i][0] = a;
            s[i][1] = b;
        }
    }
}

template <int Nb, int N>
QV_RNI_INLINE void encrypt_group(const RijndaelContext& ctx, __m128i (&s)[N][2]) {
    const int nr = ctx.rounds;
    __m128i k[2];
    load_key<Nb>(k, ctx.enc_keys[0]);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) xor_block<Nb>(s[i], k);
    for (int r = 1; r < nr; ++r) {
        arrange<Nb, false, N>(s);
        load_key<Nb>(k, ctx.enc_keys[r]);
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) {
            s[i][0] = _mm_aesenc_si128(s[i][0], k[0]);
            if constexpr (Nb != 4) s[i][1] = _mm_aesenc_si128(s[i][1], k[1]);
        }
    }
    arrange<Nb, false, N>(s);
    load_key<Nb>(k, ctx.enc_keys[nr]);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        s[i][0] = _mm_aesenclast_si128(s[i][0], k[0]);
        if constexpr (Nb != 4) s[i][1] = _mm_aesenclast_si128(s[i][1], k[1]);
    }
}

template <int Nb, int N>
QV_RNI_INLINE void decrypt_group(const RijndaelContext& ctx, __m128i (&s)[N][2]) {
    const int nr = ctx.rounds;
    __m128i k[2];
    load_key<Nb>(k, ctx.dec_keys[nr]);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) xor_block<Nb>(s[i], k);
    for (int r = nr - 1; r > 0; --r) {
        arrange<Nb, true, N>(s);
        load_key<Nb>(k, ctx.dec_keys[r]);
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) {
            s[i][0] = _mm_aesdec_si128(s[i][0], k[0]);
            if constexpr (Nb != 4) s[i][1] = _mm_aesdec_si128(s[i][1], k[1]);
        }
    }
    arrange<Nb, true, N>(s);
    load_key<Nb>(k, ctx.dec_keys[0]);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        s[i][0] = _mm_aesdeclast_si128(s[i][0], k[0]);
        if constexpr (Nb != 4) s[i][1] = _mm_aesdeclast_si128(s[i][1], k[1]);
    }
}

// Blocks in flight: enough independent AES rounds to cover the unit's latency
// with the registers there are (eight with one register a block, four with two).
template <int Nb>
constexpr int kGroup = Nb == 4 ? 8 : 4;

template <int Nb, int N>
QV_RNI_INLINE void ecb_group(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, bool encrypt) {
    constexpr std::size_t b = 4 * Nb;
    __m128i s[N][2];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) load_block<Nb>(s[i], in + i * b);
    if (encrypt) encrypt_group<Nb, N>(ctx, s);
    else decrypt_group<Nb, N>(ctx, s);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) store_block<Nb>(out + i * b, s[i]);
}

template <int Nb>
QV_RNI_FN void ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                   bool encrypt) {
    constexpr int n = kGroup<Nb>;
    constexpr std::size_t b = 4 * Nb;
    for (; blocks >= n; blocks -= n, in += n * b, out += n * b) ecb_group<Nb, n>(ctx, out, in, encrypt);
    for (; blocks > 0; --blocks, in += b, out += b) ecb_group<Nb, 1>(ctx, out, in, encrypt);
}

// CBC decryption of N blocks: every ciphertext block this group needs as a
// register is read before the first plaintext is written, so in may be out.
template <int Nb, int N>
QV_RNI_INLINE void cbc_decrypt_group(const RijndaelContext& ctx, __m128i (&chain)[2], std::uint8_t* out,
                                     const std::uint8_t* in) {
    constexpr std::size_t b = 4 * Nb;
    __m128i s[N][2];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) load_block<Nb>(s[i], in + i * b);
    decrypt_group<Nb, N>(ctx, s);
#pragma GCC unroll 8
    for (int i = N - 1; i > 0; --i) {
        __m128i prev[2];
        load_block<Nb>(prev, in + (i - 1) * b);
        xor_block<Nb>(s[i], prev);
    }
    xor_block<Nb>(s[0], chain);
    load_block<Nb>(chain, in + (N - 1) * b);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) store_block<Nb>(out + i * b, s[i]);
}

template <int Nb>
QV_RNI_FN void cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    constexpr int n = kGroup<Nb>;
    constexpr std::size_t b = 4 * Nb;
    __m128i chain[2];
    load_block<Nb>(chain, ctx.chain);
    if (ctx.encrypt) {
        for (; blocks > 0; --blocks, in += b, out += b) {
            __m128i s[1][2];
            load_block<Nb>(s[0], in);
            xor_block<Nb>(s[0], chain);
            encrypt_group<Nb, 1>(ctx, s);
            store_block<Nb>(out, s[0]);
            chain[0] = s[0][0];
            chain[1] = s[0][1];
        }
    } else {
        for (; blocks >= n; blocks -= n, in += n * b, out += n * b) cbc_decrypt_group<Nb, n>(ctx, chain, out, in);
        for (; blocks > 0; --blocks, in += b, out += b) cbc_decrypt_group<Nb, 1>(ctx, chain, out, in);
    }
    store_block<Nb>(ctx.chain, chain);
}

}  // namespace

// The word in all four columns goes through AESENCLAST with a zero key,
// where ShiftRows leaves equal columns as they are.
QV_RNI_FN std::uint32_t rijndael_ni_sub_word(std::uint32_t w) {
    const __m128i x = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(w)), 0);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_aesenclast_si128(x, _mm_setzero_si128())));
}

void rijndael_ni_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                     bool encrypt) {
    switch (ctx.block_bits) {
        case 128: ecb<4>(ctx, out, in, blocks, encrypt); break;
        case 192: ecb<6>(ctx, out, in, blocks, encrypt); break;
        default: ecb<8>(ctx, out, in, blocks, encrypt); break;
    }
    // The round keys leave no copy in the registers (err/vector_wipe.hpp).
    wipe_vector_registers_sse();
}

void rijndael_ni_cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    switch (ctx.block_bits) {
        case 128: cbc<4>(ctx, out, in, blocks); break;
        case 192: cbc<6>(ctx, out, in, blocks); break;
        default: cbc<8>(ctx, out, in, blocks); break;
    }
    wipe_vector_registers_sse();
}

}  // namespace quelvor

#else  // no x86-64: the engine is never usable and never called

namespace quelvor {

bool rijndael_ni_usable() { return false; }
std::uint32_t rijndael_ni_sub_word(std::uint32_t w) { return w; }
void rijndael_ni_ecb(const RijndaelContext&, std::uint8_t*, const std::uint8_t*, std::size_t, bool) {}
void rijndael_ni_cbc(RijndaelContext&, std::uint8_t*, const std::uint8_t*, std::size_t) {}

}  // namespace quelvor

#endif
