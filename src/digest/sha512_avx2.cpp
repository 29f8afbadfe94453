// SHA-512 compression for x86 processors with AVX2, BMI1 and BMI2. Same
// chaining words in, same out, as sha512_compress_portable in sha512.cpp;
// chosen there at run time (for SHA-384 as well).
//
// The rounds run on 64-bit registers, where BMI2 rotates without destroying
// its source (RORX) and BMI1 has the and-not of Ch (ANDN). The message
// schedule runs beside them in the vector unit, for two blocks at once: each
// 256-bit register holds W[t], W[t+1] of the first block in its low half and
// of the second in its high half. W[t], W[t+1] need W[t-2], W[t-1] (one
// register), W[t-7], W[t-6] and W[t-15], W[t-14] (each straddling two
// registers, joined with VPALIGNR, which works within each half) and W[t-16],
// W[t-15]. Every pair is stored with its round constants added. A last odd
// block is loaded into both halves and only its first copy's rounds run.
//
// Short messages go pair by pair, each pair's schedule computed beside the
// rounds of its first block, with rounds written in C. Long ones go through
// a pipeline: each pair's schedule is computed beside the rounds of the pair
// before, spread thinly, with each round one piece of inline assembly.
#include "digest/sha512.hpp"

#include <utility>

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

// Messages of this many blocks or more take the pipeline (see below).
constexpr std::size_t kPipelineBlocks = 20;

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

// W[2i], W[2i + 1] of the two blocks, big-endian words turned around.
QV_TARGET __m256i load_pair(const std::uint8_t* first, const std::uint8_t* second, int i) {
    const __m256i byte_swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL,
                                                0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
    const __m256i w = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * i))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * i)), 1);
    return _mm256_shuffle_epi8(w, byte_swap);
}

// ---- Up to kPipelineBlocks blocks: pair by pair. ----
// Each pair's schedule is computed beside the rounds of its first block, a
// pair of words every two rounds, just before they are needed; the rounds of
// the second block read what it left. With the vector work this dense the
// rounds written in C below run faster than the assembly ones further on.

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
#define QV_ROUND_C(a, b, c, d, e, f, g, h, wk)                                                   \
    do {                                                                                       \
        const std::uint64_t bcd = settle((b & c) - d);                                         \
        d = settle(settle(d + h + (wk)) + (e & f) + (~e & g)) +                                \
            (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41));                                         \
        h = settle(d + settle(bcd + (a & (b ^ c)))) + (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)); \
    } while (0)

// Sixteen rounds of one block (`lane` 0 or 1) from p[0 .. 7], the names back
// where they started; STEP(i, ...) runs after rounds 2i, 2i + 1.
#define QV_SIXTEEN_ROUNDS_C(p, lane, STEP)                                        \
    QV_ROUND_C(a, b, c, d, e, f, g, h, p[0].w[2 * (lane)]);                   \
    QV_ROUND_C(h, a, b, c, d, e, f, g, p[0].w[2 * (lane) + 1]);               \
    STEP(0, x0, x1, x4, x5, x7);                                                \
    QV_ROUND_C(g, h, a, b, c, d, e, f, p[1].w[2 * (lane)]);                   \
    QV_ROUND_C(f, g, h, a, b, c, d, e, p[1].w[2 * (lane) + 1]);               \
    STEP(1, x1, x2, x5, x6, x0);                                                \
    QV_ROUND_C(e, f, g, h, a, b, c, d, p[2].w[2 * (lane)]);                   \
    QV_ROUND_C(d, e, f, g, h, a, b, c, p[2].w[2 * (lane) + 1]);               \
    STEP(2, x2, x3, x6, x7, x1);                                                \
    QV_ROUND_C(c, d, e, f, g, h, a, b, p[3].w[2 * (lane)]);                   \
    QV_ROUND_C(b, c, d, e, f, g, h, a, p[3].w[2 * (lane) + 1]);               \
    STEP(3, x3, x4, x7, x0, x2);                                                \
    QV_ROUND_C(a, b, c, d, e, f, g, h, p[4].w[2 * (lane)]);                   \
    QV_ROUND_C(h, a, b, c, d, e, f, g, p[4].w[2 * (lane) + 1]);               \
    STEP(4, x4, x5, x0, x1, x3);                                                \
    QV_ROUND_C(g, h, a, b, c, d, e, f, p[5].w[2 * (lane)]);                   \
    QV_ROUND_C(f, g, h, a, b, c, d, e, p[5].w[2 * (lane) + 1]);               \
    STEP(5, x5, x6, x1, x2, x4);                                                \
    QV_ROUND_C(e, f, g, h, a, b, c, d, p[6].w[2 * (lane)]);                   \
    QV_ROUND_C(d, e, f, g, h, a, b, c, p[6].w[2 * (lane) + 1]);               \
    STEP(6, x6, x7, x2, x3, x5);                                                \
    QV_ROUND_C(c, d, e, f, g, h, a, b, p[7].w[2 * (lane)]);                   \
    QV_ROUND_C(b, c, d, e, f, g, h, a, p[7].w[2 * (lane) + 1]);               \
    STEP(7, x7, x0, x3, x4, x6)

// The pair that replaces x_i in the ring once rounds 2i, 2i + 1 of this group
// have used it: W for rounds 16 later, stored with their constants k[i].
#define QV_SCHEDULE(i, x0, x1, x4, x5, x7)                                          \
    do {                                                                            \
        x0 = next_pair(x0, x1, x4, x5, x7);                                         \
        store_pair_c(p[8 + (i)], x0, k[i]);                                           \
    } while (0)
#define QV_NO_SCHEDULE(i, x0, x1, x4, x5, x7) \
    do {                                      \
    } while (0)

using KPair = std::uint64_t[4];

QV_TARGET void store_pair_c(WkPair& to, __m256i x, const KPair& k) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to.w),
                        _mm256_add_epi64(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(k))));
}

// The end of a block: the working words are added into H0..H7 and go on from there.
#define QV_FEED_FORWARD_C()  \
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

// The compression of n < kPipelineBlocks blocks (a function of its own: the
// pipeline below runs slower with this code inlined beside it).
[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]]
void compress_few(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t n) {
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
        store_pair_c(wk[0], x0, kPairs.k[0]);
        store_pair_c(wk[1], x1, kPairs.k[1]);
        store_pair_c(wk[2], x2, kPairs.k[2]);
        store_pair_c(wk[3], x3, kPairs.k[3]);
        store_pair_c(wk[4], x4, kPairs.k[4]);
        store_pair_c(wk[5], x5, kPairs.k[5]);
        store_pair_c(wk[6], x6, kPairs.k[6]);
        store_pair_c(wk[7], x7, kPairs.k[7]);

        // The first block, with the schedule of both. The groups walk by
        // pointer, so every schedule word is read at a fixed offset from one
        // register.
        WkPair* p = wk;
        const KPair* k = kPairs.k + 8;
        for (; p != wk + 32; p += 8, k += 8) {
            QV_SIXTEEN_ROUNDS_C(p, 0, QV_SCHEDULE);
        }
        QV_SIXTEEN_ROUNDS_C(p, 0, QV_NO_SCHEDULE);
        QV_FEED_FORWARD_C();
        if (!two) break;

        // The second block, from the stored schedule.
        for (p = wk; p != wk + 40; p += 8) {
            QV_SIXTEEN_ROUNDS_C(p, 1, QV_NO_SCHEDULE);
        }
        QV_FEED_FORWARD_C();
        blocks += 256;
        n -= 2;
    }
    // The registers hold the message and HMAC's keyed states, the schedule
    // the message: the registers first, since the call to wipe_bytes could
    // save them (a lazy binding, a callee's saves on 64-bit Windows).
    wipe_vector_registers_avx();
    wipe_bytes(wk, sizeof wk);
}

// ---- From kPipelineBlocks blocks on: the schedule a pair ahead. ----
// The schedule of a whole pair is computed before its rounds start, beside
// the rounds of the pair before: a pair of words every four rounds, thin
// enough for the rounds to run at their own pace. The 32 pairs computed go
// beside its first 128 rounds, the 8 loaded from the message (for the pair
// after, into the words its own first rounds have read) beside the last 32.
// The first pair has no pair before it: its schedule comes beside the rounds
// of its first block as above, and the rounds of its second block carry the
// whole schedule of the next pair; that start costs about what ten pairs
// gain in the pipeline, hence the threshold.

// The schedule of two blocks: W[t] + K[t] of the first block's 80 rounds,
// then of the second's, in the order the rounds read them.
constexpr std::size_t kPairWords = 160;

// One round with W[t] + K[t] given; the names rotate as in the portable code.
// T1 is summed once, into h (h + W + K, then Ch(e, f, g) as its disjoint
// halves e & f and ~e & g, then Sigma1(e)); d + T1 is the new e, T1 +
// Maj(a, b, c) + Sigma0(a) the new a. Maj is b ^ ((a ^ b) & (b ^ c)), where
// b ^ c is the a ^ b of the round before: `bc` comes in holding it and `ab`
// leaves with this round's a ^ b (c itself is not read). Twenty-two
// operations and two register copies a round, against the 27 instructions
// GCC makes of the rounds in C above. The order is the assembly's own (the
// compiler only picks the registers): Sigma1's rotations first, the sum into
// h as its parts arrive, Maj and Sigma0 last.
#define QV_ROUND(a, b, c, d, e, f, g, h, wk, bc, ab)                                                  \
    do {                                                                                              \
        std::uint64_t s_, u_;                                                                         \
        __asm__("rorx $14, %[E], %[S]\n\t"                                                            \
                "rorx $18, %[E], %[U]\n\t"                                                            \
                "add %[WK], %[H]\n\t"                                                                 \
                "mov %[F], %[AB]\n\t"                                                                 \
                "and %[E], %[AB]\n\t"                                                                 \
                "xor %[U], %[S]\n\t"                                                                  \
                "rorx $41, %[E], %[U]\n\t"                                                            \
                "add %[AB], %[H]\n\t"                                                                 \
                "andn %[G], %[E], %[AB]\n\t"                                                          \
                "xor %[U], %[S]\n\t"                                                                  \
                "add %[AB], %[H]\n\t"                                                                 \
                "add %[S], %[H]\n\t"                                                                  \
                "mov %[A], %[AB]\n\t"                                                                 \
                "xor %[B], %[AB]\n\t"                                                                 \
                "rorx $28, %[A], %[S]\n\t"                                                            \
                "rorx $34, %[A], %[U]\n\t"                                                            \
                "and %[AB], %[BC]\n\t"                                                                \
                "add %[H], %[D]\n\t"                                                                  \
                "xor %[B], %[BC]\n\t"                                                                 \
                "xor %[U], %[S]\n\t"                                                                  \
                "rorx $39, %[A], %[U]\n\t"                                                            \
                "add %[BC], %[H]\n\t"                                                                 \
                "xor %[U], %[S]\n\t"                                                                  \
                "add %[S], %[H]"                                                                      \
                : [D] "+r"(d), [H] "+r"(h), [BC] "+r"(bc), [AB] "=&r"(ab), [S] "=&r"(s_), [U] "=&r"(u_) \
                : [A] "r"(a), [B] "r"(b), [E] "r"(e), [F] "r"(f), [G] "r"(g), [WK] "m"(wk)            \
                : "cc");                                                                              \
    } while (0)

// Sixteen rounds from p[0 .. 15], the names back where they started (and b ^ c
// in bc); S0 .. S7 are statements, Si run after rounds 2i, 2i + 1.
#define QV_SIXTEEN_ROUNDS(p, S0, S1, S2, S3, S4, S5, S6, S7) \
    do {                                                    \
        QV_ROUND(a, b, c, d, e, f, g, h, p[0], bc, ab);     \
        QV_ROUND(h, a, b, c, d, e, f, g, p[1], ab, bc);     \
        S0;                                                 \
        QV_ROUND(g, h, a, b, c, d, e, f, p[2], bc, ab);     \
        QV_ROUND(f, g, h, a, b, c, d, e, p[3], ab, bc);     \
        S1;                                                 \
        QV_ROUND(e, f, g, h, a, b, c, d, p[4], bc, ab);     \
        QV_ROUND(d, e, f, g, h, a, b, c, p[5], ab, bc);     \
        S2;                                                 \
        QV_ROUND(c, d, e, f, g, h, a, b, p[6], bc, ab);     \
        QV_ROUND(b, c, d, e, f, g, h, a, p[7], ab, bc);     \
        S3;                                                 \
        QV_ROUND(a, b, c, d, e, f, g, h, p[8], bc, ab);     \
        QV_ROUND(h, a, b, c, d, e, f, g, p[9], ab, bc);     \
        S4;                                                 \
        QV_ROUND(g, h, a, b, c, d, e, f, p[10], bc, ab);    \
        QV_ROUND(f, g, h, a, b, c, d, e, p[11], ab, bc);    \
        S5;                                                 \
        QV_ROUND(e, f, g, h, a, b, c, d, p[12], bc, ab);    \
        QV_ROUND(d, e, f, g, h, a, b, c, p[13], ab, bc);    \
        S6;                                                 \
        QV_ROUND(c, d, e, f, g, h, a, b, p[14], bc, ab);    \
        QV_ROUND(b, c, d, e, f, g, h, a, p[15], ab, bc);    \
        S7;                                                 \
    } while (0)
#define QV_NOTHING ((void)0)
#define QV_PLAIN_ROUNDS(p) \
    QV_SIXTEEN_ROUNDS(p, QV_NOTHING, QV_NOTHING, QV_NOTHING, QV_NOTHING, QV_NOTHING, QV_NOTHING, QV_NOTHING, QV_NOTHING)

// Pair i of both blocks, with its constants, into the schedule `to`: the low
// half to the first block's words 2i, 2i + 1, the high half to the second's.
// Unaligned stores: the 64-bit Windows ABI keeps the stack aligned to 16
// bytes only, and GCC cannot realign it there.
QV_TARGET void store_pair(std::uint64_t* to, int i, __m256i x) {
    const __m256i wk = _mm256_add_epi64(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(kPairs.k[i])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), _mm256_castsi256_si128(wk));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 80 + 2 * i), _mm256_extracti128_si256(wk, 1));
}

}  // namespace

// Pair i (0 to 7) of the blocks at `first`, `second` into the ring register
// x and the schedule `to`.
#define QV_LOAD(to, first, second, i, x)      \
    do {                                      \
        x = load_pair(first, second, i);      \
        store_pair(to, i, x);                 \
    } while (0)
// Pair i (8 to 39) into the ring in place of pair i - 8 (x0), from pairs
// i - 7 (x1), i - 4 (x4), i - 3 (x5) and i - 1 (x7), and into `to`.
#define QV_STEP(to, i, x0, x1, x4, x5, x7)           \
    do {                                             \
        x0 = next_pair(x0, x1, x4, x5, x7);          \
        store_pair(to, i, x0);                       \
    } while (0)
// Sixteen rounds beside pairs i .. i + 7 of the schedule `to` (i a multiple of 8).
#define QV_ROUNDS_EIGHT_STEPS(p, to, i)                                                              \
    QV_SIXTEEN_ROUNDS(p, QV_STEP(to, (i) + 0, x0, x1, x4, x5, x7), QV_STEP(to, (i) + 1, x1, x2, x5, x6, x0), \
                      QV_STEP(to, (i) + 2, x2, x3, x6, x7, x1), QV_STEP(to, (i) + 3, x3, x4, x7, x0, x2), \
                      QV_STEP(to, (i) + 4, x4, x5, x0, x1, x3), QV_STEP(to, (i) + 5, x5, x6, x1, x2, x4), \
                      QV_STEP(to, (i) + 6, x6, x7, x2, x3, x5), QV_STEP(to, (i) + 7, x7, x0, x3, x4, x6))
// Sixteen rounds beside pairs i .. i + 3 (i a multiple of 4), whose
// predecessors i - 8 .. i - 5 are in x0 .. x3; the caller then swaps the two
// halves of the ring for the next four.
#define QV_ROUNDS_FOUR_STEPS(p, to, i)                                                          \
    QV_SIXTEEN_ROUNDS(p, QV_NOTHING, QV_STEP(to, (i) + 0, x0, x1, x4, x5, x7), QV_NOTHING,             \
                      QV_STEP(to, (i) + 1, x1, x2, x5, x6, x0), QV_NOTHING, QV_STEP(to, (i) + 2, x2, x3, x6, x7, x1), \
                      QV_NOTHING, QV_STEP(to, (i) + 3, x3, x4, x7, x0, x2))

// The end of a block: the working words are added into H0..H7 and go on from
// there, b ^ c with them.
// As QV_FEED_FORWARD_C, and b ^ c for the first round's Maj.
#define QV_FEED_FORWARD()     \
    do {                      \
        QV_FEED_FORWARD_C(); \
        bc = b ^ c;           \
    } while (0)

[[gnu::target("avx2,bmi,bmi2")]]
void sha512_compress_avx2(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t n) {
    if (n < kPipelineBlocks) {
        compress_few(state, blocks, n);
        return;
    }
    std::uint64_t schedule[2][kPairWords];
    std::uint64_t* cur = schedule[0];
    std::uint64_t* next = schedule[1];
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    std::uint64_t bc = b ^ c, ab;
    __m256i x0, x1, x2, x3, x4, x5, x6, x7;

    // The first pair, its schedule beside the rounds of its first block.
    {
        const std::uint8_t* second = blocks + 128;
        QV_LOAD(cur, blocks, second, 0, x0);
        QV_LOAD(cur, blocks, second, 1, x1);
        QV_LOAD(cur, blocks, second, 2, x2);
        QV_LOAD(cur, blocks, second, 3, x3);
        QV_LOAD(cur, blocks, second, 4, x4);
        QV_LOAD(cur, blocks, second, 5, x5);
        QV_LOAD(cur, blocks, second, 6, x6);
        QV_LOAD(cur, blocks, second, 7, x7);
    }
    const std::uint64_t* p = cur;
    for (int i = 8; i != 40; i += 8, p += 16) QV_ROUNDS_EIGHT_STEPS(p, cur, i);
    QV_PLAIN_ROUNDS(p);
    p += 16;
    QV_FEED_FORWARD();
    {
        // The second block, beside the whole schedule of the next pair.
        const std::uint8_t* first = blocks + 256;
        const std::uint8_t* second = blocks + 384;
        QV_SIXTEEN_ROUNDS(p, QV_LOAD(next, first, second, 0, x0), QV_LOAD(next, first, second, 1, x1),
                          QV_LOAD(next, first, second, 2, x2), QV_LOAD(next, first, second, 3, x3),
                          QV_LOAD(next, first, second, 4, x4), QV_LOAD(next, first, second, 5, x5),
                          QV_LOAD(next, first, second, 6, x6), QV_LOAD(next, first, second, 7, x7));
        p += 16;
        for (int i = 8; i != 40; i += 8, p += 16) QV_ROUNDS_EIGHT_STEPS(p, next, i);
        QV_FEED_FORWARD();
        blocks += 256;
        n -= 2;
        std::swap(cur, next);
        p = cur;
    }
    // Here `cur` holds the schedule of the pair at `blocks` (a last odd block
    // is loaded into both halves; only its first copy's rounds run), p points
    // to its first word, and the first eight pairs of the next are loaded.
    if (n >= 3) {
        const std::uint8_t* first = blocks + 256;
        const std::uint8_t* second = n >= 4 ? blocks + 384 : first;
        QV_LOAD(next, first, second, 0, x0);
        QV_LOAD(next, first, second, 1, x1);
        QV_LOAD(next, first, second, 2, x2);
        QV_LOAD(next, first, second, 3, x3);
        QV_LOAD(next, first, second, 4, x4);
        QV_LOAD(next, first, second, 5, x5);
        QV_LOAD(next, first, second, 6, x6);
        QV_LOAD(next, first, second, 7, x7);
    }
    while (n >= 3) {
        for (int i = 8; i != 40; i += 4) {
            QV_ROUNDS_FOUR_STEPS(p, next, i);
            p += 16;
            if (p == cur + 80) QV_FEED_FORWARD();
            std::swap(x0, x4);
            std::swap(x1, x5);
            std::swap(x2, x6);
            std::swap(x3, x7);
        }
        // The last 32 rounds, beside the loads of the pair after next into
        // `cur`, whose words 0 .. 15 and 80 .. 95 they have read. Written out:
        // in a loop with its tests the compiler sent a working word to the
        // stack and back every round.
        if (n >= 5) {
            const std::uint8_t* first = blocks + 512;
            const std::uint8_t* second = n >= 6 ? blocks + 640 : first;
            QV_SIXTEEN_ROUNDS(p, QV_NOTHING, QV_LOAD(cur, first, second, 0, x0), QV_NOTHING,
                              QV_LOAD(cur, first, second, 1, x1), QV_NOTHING, QV_LOAD(cur, first, second, 2, x2),
                              QV_NOTHING, QV_LOAD(cur, first, second, 3, x3));
            p += 16;
            QV_SIXTEEN_ROUNDS(p, QV_NOTHING, QV_LOAD(cur, first, second, 4, x4), QV_NOTHING,
                              QV_LOAD(cur, first, second, 5, x5), QV_NOTHING, QV_LOAD(cur, first, second, 6, x6),
                              QV_NOTHING, QV_LOAD(cur, first, second, 7, x7));
            p += 16;
        } else {
            QV_PLAIN_ROUNDS(p);
            p += 16;
            QV_PLAIN_ROUNDS(p);
            p += 16;
        }
        QV_FEED_FORWARD();
        blocks += 256;
        n -= 2;
        std::swap(cur, next);
        p = cur;
    }
    // The last pair, or the last block.
    for (const std::uint64_t* end = cur + (n == 2 ? kPairWords : kPairWords / 2); p != end;) {
        QV_PLAIN_ROUNDS(p);
        p += 16;
        if (p == cur + 80 || p == cur + kPairWords) QV_FEED_FORWARD();
    }
    // The schedules hold the message, and so do the registers, with HMAC's
    // keyed states: the registers first (the call could save them).
    wipe_vector_registers_avx();
    wipe_bytes(schedule, sizeof schedule);
}

#undef QV_TARGET
#undef QV_ROUND
#undef QV_SIXTEEN_ROUNDS
#undef QV_NOTHING
#undef QV_PLAIN_ROUNDS
#undef QV_LOAD
#undef QV_STEP
#undef QV_ROUNDS_EIGHT_STEPS
#undef QV_ROUNDS_FOUR_STEPS
#undef QV_FEED_FORWARD
#undef QV_ROUND_C
#undef QV_SIXTEEN_ROUNDS_C
#undef QV_SCHEDULE
#undef QV_NO_SCHEDULE
#undef QV_FEED_FORWARD_C

}  // namespace quelvor

#endif  // x86
