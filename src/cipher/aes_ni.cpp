// The AES-NI engine: one block per XMM register, eight in flight in the
// parallel modes, and the key schedules that both AES-NI engines share. The
// round keys land in the context as the same big-endian words the portable
// schedule writes; AESKEYGENASSIST and AESIMC take the place of its table
// lookups, so no memory address depends on the key.
#include "cipher/aes.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__)
#define QV_AES_TARGET "aes,ssse3,sse4.1"
#include "cipher/aes_ni_modes.hpp"

namespace quelvor {

bool aes_ni_usable() {
    const CpuFeatures& f = cpu_features();
    return f.aes_ni && f.ssse3 && f.sse41;
}

namespace {

// The running XOR of the four words: w0, w0^w1, w0^w1^w2, w0^w1^w2^w3.
QV_AES_INLINE __m128i prefix_xor(__m128i k) {
    k = _mm_xor_si128(k, _mm_slli_si128(k, 4));
    return _mm_xor_si128(k, _mm_slli_si128(k, 8));
}

// The next four words of a 128-bit key: AESKEYGENASSIST gives
// SubWord(RotWord(w3)) xor the round constant in its top word.
template <int Rcon>
QV_AES_INLINE __m128i next128(__m128i k) {
    return _mm_xor_si128(prefix_xor(k), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k, Rcon), 0xff));
}

// The two steps of a 256-bit key: the even group from the odd one with
// rotation and constant, the odd group from the even one by SubWord alone
// (the third word of AESKEYGENASSIST).
template <int Rcon>
QV_AES_INLINE __m128i next256_even(__m128i even, __m128i odd) {
    return _mm_xor_si128(prefix_xor(even), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(odd, Rcon), 0xff));
}

QV_AES_INLINE __m128i next256_odd(__m128i odd, __m128i even) {
    return _mm_xor_si128(prefix_xor(odd), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(even, 0), 0xaa));
}

// SubWord of one big-endian word: the word in all four columns goes through
// AESENCLAST with a zero key, where ShiftRows leaves equal columns as they are.
QV_AES_INLINE std::uint32_t sub_word(std::uint32_t w) {
    const __m128i x = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(w)), 0);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_aesenclast_si128(x, _mm_setzero_si128())));
}

QV_AES_INLINE void store_key(std::uint32_t* rk, int i, __m128i k) {
    store128(reinterpret_cast<std::uint8_t*>(rk + 4 * i), swap_words(k));
}

QV_AES_INLINE __m128i load_key(const std::uint32_t* rk, int i) {
    return swap_words(load128(reinterpret_cast<const std::uint8_t*>(rk + 4 * i)));
}

// 192-bit keys, whose groups of six words do not fit the registers, word by
// word as the portable schedule does, with SubWord from the AES unit.
QV_AES_INLINE void expand192(std::uint32_t* rk, const std::uint8_t* key) {
    static constexpr std::uint32_t kRcon[8] = {0x01000000, 0x02000000, 0x04000000, 0x08000000,
                                               0x10000000, 0x20000000, 0x40000000, 0x80000000};
    for (int i = 0; i < 6; ++i)
        rk[i] = std::uint32_t{key[4 * i]} << 24 | std::uint32_t{key[4 * i + 1]} << 16 |
                std::uint32_t{key[4 * i + 2]} << 8 | key[4 * i + 3];
    for (int i = 6; i < 52; ++i) {
        std::uint32_t t = rk[i - 1];
        if (i % 6 == 0) t = sub_word((t << 8) | (t >> 24)) ^ kRcon[i / 6 - 1];
        rk[i] = rk[i - 6] ^ t;
    }
}

}  // namespace

QV_AES_FN int aes_ni_expand_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    if (key_bits == 128) {
        __m128i k = load128(key);
        store_key(rk, 0, k);
        store_key(rk, 1, k = next128<0x01>(k));
        store_key(rk, 2, k = next128<0x02>(k));
        store_key(rk, 3, k = next128<0x04>(k));
        store_key(rk, 4, k = next128<0x08>(k));
        store_key(rk, 5, k = next128<0x10>(k));
        store_key(rk, 6, k = next128<0x20>(k));
        store_key(rk, 7, k = next128<0x40>(k));
        store_key(rk, 8, k = next128<0x80>(k));
        store_key(rk, 9, k = next128<0x1B>(k));
        store_key(rk, 10, k = next128<0x36>(k));
        wipe_registers();
        return 10;
    }
    if (key_bits == 192) {
        expand192(rk, key);
        wipe_registers();
        return 12;
    }
    if (key_bits == 256) {
        __m128i a = load128(key), b = load128(key + 16);
        store_key(rk, 0, a);
        store_key(rk, 1, b);
        store_key(rk, 2, a = next256_even<0x01>(a, b));
        store_key(rk, 3, b = next256_odd(b, a));
        store_key(rk, 4, a = next256_even<0x02>(a, b));
        store_key(rk, 5, b = next256_odd(b, a));
        store_key(rk, 6, a = next256_even<0x04>(a, b));
        store_key(rk, 7, b = next256_odd(b, a));
        store_key(rk, 8, a = next256_even<0x08>(a, b));
        store_key(rk, 9, b = next256_odd(b, a));
        store_key(rk, 10, a = next256_even<0x10>(a, b));
        store_key(rk, 11, b = next256_odd(b, a));
        store_key(rk, 12, a = next256_even<0x20>(a, b));
        store_key(rk, 13, b = next256_odd(b, a));
        store_key(rk, 14, a = next256_even<0x40>(a, b));
        wipe_registers();
        return 14;
    }
    return 0;
}

// The equivalent inverse cipher: the encryption keys in reverse order, all
// but the first and the last through InvMixColumns (AESIMC).
QV_AES_FN int aes_ni_expand_dec_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    const int nr = aes_ni_expand_key(rk, key, key_bits);
    if (nr == 0) return 0;
    // Swapped in place from both ends, so that no copy of the keys is made
    // on the stack (nr is even: the middle key is its own partner).
    const __m128i first = load_key(rk, 0), last = load_key(rk, nr);
    store_key(rk, 0, last);
    store_key(rk, nr, first);
    for (int i = 1; i < nr - i; ++i) {
        const __m128i a = load_key(rk, i), b = load_key(rk, nr - i);
        store_key(rk, i, _mm_aesimc_si128(b));
        store_key(rk, nr - i, _mm_aesimc_si128(a));
    }
    store_key(rk, nr / 2, _mm_aesimc_si128(load_key(rk, nr / 2)));
    wipe_registers();
    return nr;
}

QV_AES_FN void aes_ni_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    ecb_blocks<Xmm>(ctx, in, out, n, true);
}

QV_AES_FN void aes_ni_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    ecb_blocks<Xmm>(ctx, in, out, n, false);
}

QV_AES_FN void aes_ni_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0,
                                  std::uint32_t* cache) {
    ctr32_start<Xmm>(ctx, j0, e_j0, cache);
}

QV_AES_FN void aes_ni_ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t*,
                                std::uint32_t first, const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    ctr32_xor<Xmm>(ctx, j0, first, in, out, length);
}

QV_AES_FN void aes_ni_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    mode_blocks<Xmm>(ctx, out, in, n);
}

// Serial, so one block per register on both AES-NI engines.
QV_AES_FN void aes_ni_cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    cbc_mac<Xmm>(ctx, mac, in, n);
}

}  // namespace quelvor

#else  // not x86-64: the engine is never usable and never runs

namespace quelvor {

bool aes_ni_usable() { return false; }
int aes_ni_expand_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    return aes_expand_key(rk, key, key_bits);
}
int aes_ni_expand_dec_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    return aes_expand_dec_key(rk, key, key_bits);
}
void aes_ni_encrypt_blocks(const AesContext&, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void aes_ni_decrypt_blocks(const AesContext&, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void aes_ni_whole_blocks(AesContext&, std::uint8_t*, const std::uint8_t*, std::size_t) {}
void aes_ni_cbc_mac(const AesContext&, std::uint8_t*, const std::uint8_t*, std::size_t) {}
void aes_ni_ctr32_start(const AesContext&, const std::uint8_t*, std::uint8_t*, std::uint32_t*) {}
void aes_ni_ctr32_xor(const AesContext&, const std::uint8_t*, const std::uint32_t*, std::uint32_t, const std::uint8_t*,
                      std::uint8_t*, std::size_t) {}

}  // namespace quelvor

#endif
