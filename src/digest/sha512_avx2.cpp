// SHA-512 compression for x86 processors with AVX2, BMI1 and BMI2. Same
// chaining words in, same out, as sha512_compress_portable in sha512.cpp;
// chosen there at run time (for SHA-384 as well).
//
// The rounds are the portable ones on 64-bit registers, where BMI2 rotates
// without destroying its source (RORX) and BMI1 has the and-not of Ch (ANDN).
// The message schedule runs beside them in the vector unit, for two blocks at
// once: each 256-bit register holds W[t], W[t+1] of the first block in its low
// half and of the second in its high half. W[t], W[t+1] need W[t-2], W[t-1]
// (one register), W[t-7], W[t-6] and W[t-15], W[t-14] (each straddling two
// registers, joined with VPALIGNR, which works within each half) and W[t-16],
// W[t-15]. Every pair is stored with its round constants added; the rounds of
// the first block run while the schedule is computed, those of the second
// block read what it left. A last odd block is loaded into both halves and
// only its first copy's rounds run.
#include "digest/sha512.hpp"

#include "err/memory.hpp"
#include "err/vector_wipe.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace quelvor {

bool sha512_impl_avx2_usable() {
    const CpuFeatures& f = cpu_features();
    return f.avx2 && f.bmi1 && f.bmi2;
}

namespace {

#define QV_TARGET [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline

QV_TARGET std::uint64_t rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

QV_TARGET __m256i rotr_lanes(__m256i x, int n) {
    return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}

// sigma0 and sigma1 of FIPS 180-2 4.1.3 on every word. In sigma0,
// (x >> 7) ^ (x >> 8) is (x ^ (x >> 1)) >> 7 and (x << 63) ^ (x << 56) is
// (x ^ (x << 7)) << 56, one shift fewer than the rotations written out.
QV_TARGET __m256i small_sigma0(__m256i x) {
    const __m256i r1 = _mm256_srli_epi64(x, 1);
    const __m256i right = _mm256_xor_si256(r1, _mm256_srli_epi64(_mm256_xor_si256(x, r1), 7));
    const __m256i left = _mm256_slli_epi64(_mm256_xor_si256(x, _mm256_slli_epi64(x, 7)), 56);
    return _mm256_xor_si256(right, left);
}
QV_TARGET __m256i small_sigma1(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(rotr_lanes(x, 19), rotr_lanes(x, 61)), _mm256_srli_epi64(x, 6));
}

// W[t], W[t+1] (of both blocks) from the ring x0 (W[t-16], W[t-15]) .. x7
// (W[t-2], W[t-1]).
QV_TARGET __m256i next_pair(__m256i x0, __m256i x1, __m256i x4, __m256i x5, __m256i x7) {
    const __m256i w15 = _mm256_alignr_epi8(x1, x0, 8);  // W[t-15], W[t-14]
    const __m256i w7 = _mm256_alignr_epi8(x5, x4, 8);   // W[t-7], W[t-6]
    return _mm256_add_epi64(_mm256_add_epi64(x0, small_sigma0(w15)), _mm256_add_epi64(w7, small_sigma1(x7)));
}

// W[t] + K[t] of rounds t, t+1 for both blocks: {first t, first t+1, second t,
// second t+1}. Written with unaligned stores: the 64-bit Windows ABI keeps the
// stack aligned to 16 bytes only, and GCC cannot realign it there.
struct WkPair {
    std::uint64_t w[4];
};

// Keeps the compiler from regrouping a sum across it. Emits no instruction.
QV_TARGET std::uint64_t settle(std::uint64_t x) {
    __asm__("" : "+r"(x));
    return x;
}

// One round with W[t] + K[t] given; the names rotate as in the portable code.
// Written for the two chains from one round to the next, from e to the new e
// and from a to the new a, each four operations long:
//   new e = d + T1 = ((d + h + W + K) + (e & f) + (~e & g)) + Sigma1(e)
//   new a = T1 + Sigma0(a) + Maj = ((new e + ((b & c) - d)) + (a & (b ^ c))) + Sigma0(a)
// Ch and Maj are sums of disjoint halves: Maj(a, b, c) is b & c where b and c
// agree and a where they differ. Everything but the terms in e and a is known
// a round or more ahead (b, c, d, f, g, h are earlier rounds' a and e), so the
// new e is Sigma1(e) away once Ch is summed, and the new a waits for Sigma0(a)
// and one addition. The groupings (settle) keep the optimiser from summing in
// another order. Two operations a round more than T1 summed once (d + T1 and
// T1 + Sigma0 + Maj, each chain five operations long), and faster: 720 MB/s
// against 706 on 16 KiB (Zen 3); with only the chain through e shortened and
// Maj as b ^ ((a ^ b) & (b ^ c)), 681.
#define QV_ROUND(a, b, c, d, e, f, g, h, wk)                                                   \
    do {                                                                                       \
        const std::uint64_t bcd = settle((b & c) - d);                                         \
        d = settle(settle(d + h + (wk)) + (e & f) + (~e & g)) +                                \
            (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41));                                         \
        h = settle(d + settle(bcd + (a & (b ^ c)))) + (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)); \
    } while (0)

// Sixteen rounds of one block (`lane` 0 or 1) from p[0 .. 7], the names back
// where they started; STEP(i, ...) runs after rounds 2i, 2i + 1.
#define QV_SIXTEEN_ROUNDS(p, lane, STEP)                                        \
    QV_ROUND(a, b, c, d, e, f, g, h, p[0].w[2 * (lane)]);                   \
    QV_ROUND(h, a, b, c, d, e, f, g, p[0].w[2 * (lane) + 1]);               \
    STEP(0, x0, x1, x4, x5, x7);                                                \
    QV_ROUND(g, h, a, b, c, d, e, f, p[1].w[2 * (lane)]);                   \
    QV_ROUND(f, g, h, a, b, c, d, e, p[1].w[2 * (lane) + 1]);               \
    STEP(1, x1, x2, x5, x6, x0);                                                \
    QV_ROUND(e, f, g, h, a, b, c, d, p[2].w[2 * (lane)]);                   \
    QV_ROUND(d, e, f, g, h, a, b, c, p[2].w[2 * (lane) + 1]);               \
    STEP(2, x2, x3, x6, x7, x1);                                                \
    QV_ROUND(c, d, e, f, g, h, a, b, p[3].w[2 * (lane)]);                   \
    QV_ROUND(b, c, d, e, f, g, h, a, p[3].w[2 * (lane) + 1]);               \
    STEP(3, x3, x4, x7, x0, x2);                                                \
    QV_ROUND(a, b, c, d, e, f, g, h, p[4].w[2 * (lane)]);                   \
    QV_ROUND(h, a, b, c, d, e, f, g, p[4].w[2 * (lane) + 1]);               \
    STEP(4, x4, x5, x0, x1, x3);                                                \
    QV_ROUND(g, h, a, b, c, d, e, f, p[5].w[2 * (lane)]);                   \
    QV_ROUND(f, g, h, a, b, c, d, e, p[5].w[2 * (lane) + 1]);               \
    STEP(5, x5, x6, x1, x2, x4);                                                \
    QV_ROUND(e, f, g, h, a, b, c, d, p[6].w[2 * (lane)]);                   \
    QV_ROUND(d, e, f, g, h, a, b, c, p[6].w[2 * (lane) + 1]);               \
    STEP(6, x6, x7, x2, x3, x5);                                                \
    QV_ROUND(c, d, e, f, g, h, a, b, p[7].w[2 * (lane)]);                   \
    QV_ROUND(b, c, d, e, f, g, h, a, p[7].w[2 * (lane) + 1]);               \
    STEP(7, x7, x0, x3, x4, x6)

// The pair that replaces x_i in the ring once rounds 2i, 2i + 1 of this group
// have used it: W for rounds 16 later, stored with their constants k[i].
#define QV_SCHEDULE(i, x0, x1, x4, x5, x7)                                          \
    do {                                                                            \
        x0 = next_pair(x0, x1, x4, x5, x7);                                         \
        store_pair(p[8 + (i)], x0, k[i]);                                           \
    } while (0)
#define QV_NO_SCHEDULE(i, x0, x1, x4, x5, x7) \
    do {                                      \
    } while (0)

// K[2i], K[2i + 1] twice, for both halves of a register.
struct alignas(32) KPairs {
    std::uint64_t k[40][4];
};
constexpr KPairs doubled_constants() {
    KPairs p{};
    for (int i = 0; i < 40; ++i) {
        p.k[i][0] = p.k[i][2] = kSha512Constants[2 * i];
        p.k[i][1] = p.k[i][3] = kSha512Constants[2 * i + 1];
    }
    return p;
}
constexpr KPairs kPairs = doubled_constants();
using KPair = std::uint64_t[4];

// W[2i], W[2i + 1] of the two blocks, big-endian words turned around.
QV_TARGET __m256i load_pair(const std::uint8_t* first, const std::uint8_t* second, int i) {
    const __m256i byte_swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL,
                                                0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
    const __m256i w = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * i))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * i)), 1);
    return _mm256_shuffle_epi8(w, byte_swap);
}

QV_TARGET void store_pair(WkPair& to, __m256i x, const KPair& k) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to.w),
                        _mm256_add_epi64(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(k))));
}

}  // namespace

// The end of a block: the working words are added into H0..H7 and go on from there.
#define QV_FEED_FORWARD()  \
    do {                   \
        a = state[0] += a; \
        b = state[1] += b; \
        c = state[2] += c; \
        d = state[3] += d; \
        e = state[4] += e; \
        f = state[5] += f; \
        g = state[6] += g; \
        h = state[7] += h; \
    } while (0)

[[gnu::target("avx2,bmi,bmi2")]]
void sha512_compress_avx2(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t n) {
    WkPair wk[40];
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];

    while (n > 0) {
        const bool two = n >= 2;
        const std::uint8_t* second = two ? blocks + 128 : blocks;
        __m256i x0 = load_pair(blocks, second, 0);
        __m256i x1 = load_pair(blocks, second, 1);
        __m256i x2 = load_pair(blocks, second, 2);
        __m256i x3 = load_pair(blocks, second, 3);
        __m256i x4 = load_pair(blocks, second, 4);
        __m256i x5 = load_pair(blocks, second, 5);
        __m256i x6 = load_pair(blocks, second, 6);
        __m256i x7 = load_pair(blocks, second, 7);
        store_pair(wk[0], x0, kPairs.k[0]);
        store_pair(wk[1], x1, kPairs.k[1]);
        store_pair(wk[2], x2, kPairs.k[2]);
        store_pair(wk[3], x3, kPairs.k[3]);
        store_pair(wk[4], x4, kPairs.k[4]);
        store_pair(wk[5], x5, kPairs.k[5]);
        store_pair(wk[6], x6, kPairs.k[6]);
        store_pair(wk[7], x7, kPairs.k[7]);

        // The first block, with the schedule of both. The groups walk by
        // pointer, so every schedule word is read at a fixed offset from one
        // register.
        WkPair* p = wk;
        const KPair* k = kPairs.k + 8;
        for (; p != wk + 32; p += 8, k += 8) {
            QV_SIXTEEN_ROUNDS(p, 0, QV_SCHEDULE);
        }
        QV_SIXTEEN_ROUNDS(p, 0, QV_NO_SCHEDULE);
        QV_FEED_FORWARD();
        if (!two) break;

        // The second block, from the stored schedule.
        for (p = wk; p != wk + 40; p += 8) {
            QV_SIXTEEN_ROUNDS(p, 1, QV_NO_SCHEDULE);
        }
        QV_FEED_FORWARD();
        blocks += 256;
        n -= 2;
    }
    // The registers hold the message and HMAC's keyed states, the schedule
    // the message: the registers first, since the call to wipe_bytes could
    // save them (a lazy binding, a callee's saves on 64-bit Windows).
    wipe_vector_registers_avx();
    wipe_bytes(wk, sizeof wk);
}

#undef QV_TARGET
#undef QV_ROUND
#undef QV_SIXTEEN_ROUNDS
#undef QV_SCHEDULE
#undef QV_NO_SCHEDULE
#undef QV_FEED_FORWARD

}  // namespace quelvor

#endif  // x86
