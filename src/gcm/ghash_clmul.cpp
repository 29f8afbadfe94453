// GHASH by carry-less multiplication: PCLMULQDQ on one block per register,
// or VPCLMULQDQ on two, with the products of a group of blocks by the powers
// of H added up before a single reduction (Z' = (Z + X1) H^n + X2 H^(n-1) +
// ... + Xn H).
//
// Representation. A block reversed byte for byte is, as a 128-bit integer,
// its polynomial with the bit order reversed: bit m holds the coefficient of
// x^(127 - m). In that form a carry-less product of two 128-bit values, read
// as 256 bits with bit k for x^(255 - k), is the polynomial product times x.
// The powers of H are therefore kept multiplied by x^-1 (a left shift by one
// bit, and when the bit of x^0 leaves, the XOR of x^-1 = x^127 + x^6 + x + 1,
// the constant C2 00 .. 00 01), so that the products come out as they are.
// Reducing the upper half U (x^128 .. x^255) uses x^128 = x^7 + x^2 + x + 1:
// multiplying by x^t is a right shift by t, and the bits that leave the low
// end stand for x^128 and above, which are folded in once more.
//
// The precomputation takes the first 256 bytes of the table: H^16 .. H^1 (each
// times x^-1) in that order, so that two neighbouring powers fill one YMM
// register for two neighbouring blocks. No branch and no address depends on H
// or on the data.
#include <cstring>

#include "err/memory.hpp"
#include "err/vector_wipe.hpp"
#include "gcm/ghash.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#define QV_CLMUL_INLINE [[gnu::target("pclmul,ssse3,sse4.1"), gnu::always_inline]] inline

namespace quelvor {

bool ghash_clmul_usable() {
    const CpuFeatures& f = cpu_features();
    return f.pclmul && f.ssse3 && f.sse41;
}

bool ghash_vclmul_usable() {
    const CpuFeatures& f = cpu_features();
    return ghash_clmul_usable() && f.avx && f.avx2 && f.vpclmulqdq;
}

namespace {

constexpr int kPowers = 16;
static_assert(16 * kPowers == kGhashClmulTableBytes);

QV_CLMUL_INLINE __m128i reverse_bytes(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

QV_CLMUL_INLINE __m128i load_block(const std::uint8_t* p) {
    return reverse_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

QV_CLMUL_INLINE __m128i load_power(const GhashTable& t, int entry) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t[entry]));
}

// The 256-bit product, as three parts to be added up over a group: low
// (x^0 words times each other), high, and the two middle products.
struct Product {
    __m128i lo, hi, mid;
};

QV_CLMUL_INLINE void multiply_add(Product& p, __m128i a, __m128i b) {
    p.lo = _mm_xor_si128(p.lo, _mm_clmulepi64_si128(a, b, 0x00));
    p.hi = _mm_xor_si128(p.hi, _mm_clmulepi64_si128(a, b, 0x11));
    p.mid = _mm_xor_si128(p.mid, _mm_xor_si128(_mm_clmulepi64_si128(a, b, 0x01), _mm_clmulepi64_si128(a, b, 0x10)));
}

// The reduced value of a product, in the reversed form.
QV_CLMUL_INLINE __m128i reduce(const Product& p) {
    const __m128i hi = _mm_xor_si128(p.hi, _mm_srli_si128(p.mid, 8));
    const __m128i u = _mm_xor_si128(p.lo, _mm_slli_si128(p.mid, 8));
    // The low seven bits of U multiplied by x, x^2 and x^7 pass x^127: they
    // come back at the top, once more times x^7 + x^2 + x + 1 below.
    const __m128i w = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi64(u, 63), _mm_slli_epi64(u, 62)), _mm_slli_epi64(u, 57));
    const __m128i t = _mm_xor_si128(u, _mm_slli_si128(w, 8));
    // T (1 + x + x^2 + x^7): 128-bit right shifts by 1, 2 and 7, the bits that
    // cross from the upper 64-bit half into the lower one added separately.
    const __m128i s = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi64(t, 1), _mm_srli_epi64(t, 2)), _mm_srli_epi64(t, 7));
    const __m128i c = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi64(t, 63), _mm_slli_epi64(t, 62)), _mm_slli_epi64(t, 57));
    return _mm_xor_si128(_mm_xor_si128(hi, t), _mm_xor_si128(s, _mm_srli_si128(c, 8)));
}

QV_CLMUL_INLINE __m128i multiply(__m128i a, __m128i b) {
    Product p{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    multiply_add(p, a, b);
    return reduce(p);
}

// v times x^-1: a left shift by one bit; the bit of x^0 that leaves comes
// back as x^-1.
QV_CLMUL_INLINE __m128i times_inverse_x(__m128i v) {
    const __m128i shifted = _mm_or_si128(_mm_slli_epi64(v, 1), _mm_srli_epi64(_mm_slli_si128(v, 8), 63));
    const __m128i leaves = _mm_srai_epi32(_mm_shuffle_epi32(v, 0xFF), 31);  // all ones when bit 127 is set
    return _mm_xor_si128(shifted, _mm_and_si128(leaves, _mm_set_epi64x(static_cast<long long>(0xC200000000000000ull), 1)));
}

}  // namespace

// Only the 256 bytes of the powers are written; the rest of the table is
// never read by these engines, and a one-shot call saves clearing it. The
// powers come as a tree (H^2; H^3, H^4 from H^2; H^5 .. H^8 from H^4;
// H^9 .. H^16 from H^8), four products deep instead of fifteen one after the
// other, since a short message pays for the whole set-up.
[[gnu::target("pclmul,ssse3,sse4.1")]] void ghash_clmul_init(GhashTable& t, const std::uint8_t* h) {
    __m128i power[kPowers + 1], scaled[kPowers + 1];  // H^i, and H^i times x^-1
    power[1] = load_block(h);
    scaled[1] = times_inverse_x(power[1]);
    for (int top = 1; top < kPowers; top *= 2) {
        for (int i = 1; i <= top; ++i) power[top + i] = multiply(power[top], scaled[i]);
        for (int i = 1; i <= top; ++i) scaled[top + i] = times_inverse_x(power[top + i]);
    }
    for (int i = 1; i <= kPowers; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(t[kPowers - i]), scaled[i]);
    wipe_vector_registers_sse();  // first: a callee (a lazy binding) may save them
    wipe_bytes(power, sizeof power);
    wipe_bytes(scaled, sizeof scaled);
}

// H and H^2, what runs of fewer than eight blocks take.
[[gnu::target("pclmul,ssse3,sse4.1")]] void ghash_clmul_init_short(GhashTable& t, const std::uint8_t* h) {
    const __m128i power = load_block(h), scaled = times_inverse_x(power);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t[kPowers - 1]), scaled);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t[kPowers - 2]), times_inverse_x(multiply(power, scaled)));
    wipe_vector_registers_sse();
}

[[gnu::target("pclmul,ssse3,sse4.1")]] void ghash_clmul_absorb(const GhashTable& t, std::uint8_t* z,
                                                              const std::uint8_t* blocks, std::size_t n) {
    __m128i y = load_block(z);
    static_assert(kGhashClmulShortRun == 8);
    for (; n >= 8; n -= 8, blocks += 128) {
        Product p{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        multiply_add(p, _mm_xor_si128(y, load_block(blocks)), load_power(t, kPowers - 8));
        for (int i = 1; i < 8; ++i) multiply_add(p, load_block(blocks + 16 * i), load_power(t, kPowers - 8 + i));
        y = reduce(p);
    }
    // Then pairs, (Z + X1) H^2 + X2 H with one reduction: half the chain of
    // products a short message waits for.
    const __m128i h1 = load_power(t, kPowers - 1), h2 = load_power(t, kPowers - 2);
    for (; n >= 2; n -= 2, blocks += 32) {
        Product p{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        multiply_add(p, _mm_xor_si128(y, load_block(blocks)), h2);
        multiply_add(p, load_block(blocks + 16), h1);
        y = reduce(p);
    }
    if (n > 0) y = multiply(_mm_xor_si128(y, load_block(blocks)), h1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z), reverse_bytes(y));
    wipe_vector_registers_sse();  // the powers of H
}

namespace {

#define QV_VCLMUL_INLINE [[gnu::target("vpclmulqdq,avx2,pclmul,ssse3,sse4.1"), gnu::always_inline]] inline

struct WideProduct {
    __m256i lo, hi, mid;
};

QV_VCLMUL_INLINE __m256i load_blocks2(const std::uint8_t* p) {
    const __m256i reverse = _mm256_broadcastsi128_si256(
        _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

QV_VCLMUL_INLINE void multiply_add2(WideProduct& p, __m256i a, __m256i b) {
    p.lo = _mm256_xor_si256(p.lo, _mm256_clmulepi64_epi128(a, b, 0x00));
    p.hi = _mm256_xor_si256(p.hi, _mm256_clmulepi64_epi128(a, b, 0x11));
    p.mid = _mm256_xor_si256(p.mid, _mm256_xor_si256(_mm256_clmulepi64_epi128(a, b, 0x01),
                                                     _mm256_clmulepi64_epi128(a, b, 0x10)));
}

}  // namespace

// Sixteen blocks per reduction, two per register.
[[gnu::target("vpclmulqdq,avx2,pclmul,ssse3,sse4.1")]] void ghash_vclmul_absorb(const GhashTable& t, std::uint8_t* z,
                                                                               const std::uint8_t* blocks,
                                                                               std::size_t n) {
    __m128i y = load_block(z);
    for (; n >= kPowers; n -= kPowers, blocks += 16 * kPowers) {
        WideProduct p{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        const __m256i first = _mm256_xor_si256(load_blocks2(blocks), _mm256_zextsi128_si256(y));
        multiply_add2(p, first, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[0])));
        for (int j = 1; j < kPowers / 2; ++j)
            multiply_add2(p, load_blocks2(blocks + 32 * j), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[2 * j])));
        const Product q{_mm_xor_si128(_mm256_castsi256_si128(p.lo), _mm256_extracti128_si256(p.lo, 1)),
                        _mm_xor_si128(_mm256_castsi256_si128(p.hi), _mm256_extracti128_si256(p.hi, 1)),
                        _mm_xor_si128(_mm256_castsi256_si128(p.mid), _mm256_extracti128_si256(p.mid, 1))};
        y = reduce(q);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z), reverse_bytes(y));
    if (n > 0) ghash_clmul_absorb(t, z, blocks, n);
    wipe_vector_registers_avx();  // the upper halves too
}

}  // namespace quelvor

#else  // not x86-64: never usable, never run

namespace quelvor {

bool ghash_clmul_usable() { return false; }
bool ghash_vclmul_usable() { return false; }
void ghash_clmul_init(GhashTable& t, const std::uint8_t* h) { ghash_table_init(t, h); }
void ghash_clmul_init_short(GhashTable& t, const std::uint8_t* h) { ghash_table_init(t, h); }
void ghash_clmul_absorb(const GhashTable&, std::uint8_t*, const std::uint8_t*, std::size_t) {}
void ghash_vclmul_absorb(const GhashTable&, std::uint8_t*, const std::uint8_t*, std::size_t) {}

}  // namespace quelvor

#endif
