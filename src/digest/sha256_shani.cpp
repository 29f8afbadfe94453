// SHA-256 compression with the x86 SHA extensions (SHA-NI). Same chaining words
// in, same out, as sha256_compress_portable in sha256.cpp; chosen there at run
// time (for SHA-224 as well).
#include "digest/sha256.hpp"

#include "err/vector_wipe.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace quelvor {

bool sha256_impl_shani_usable() {
    const CpuFeatures& f = cpu_features();
    return f.sha_ni && f.ssse3 && f.sse41;
}

namespace {

// Four rounds: sha256rnds2 does two, taking W[t] + K[t] for them from the low
// two lanes of its third operand. Always inlined, so that the state stays in
// its two registers at any optimisation level.
[[gnu::target("sha,sse4.1"), gnu::always_inline]] inline void four_rounds(__m128i& abef, __m128i& cdgh, __m128i w, int group) {
    __m128i wk = _mm_add_epi32(
        w, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * group)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
    wk = _mm_shuffle_epi32(wk, 0x0e);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
}

// W[t..t+3] from the four previous groups: sha256msg1 adds sigma0 of W[t-15..]
// to W[t-16..], the alignr supplies W[t-7..t-4], sha256msg2 adds sigma1 of
// W[t-2], W[t-1] (including the two words it computes itself).
[[gnu::target("sha,sse4.1"), gnu::always_inline]] inline __m128i next_words(__m128i w16, __m128i w12, __m128i w8, __m128i w4) {
    const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w16, w12), _mm_alignr_epi8(w4, w8, 4));
    return _mm_sha256msg2_epu32(partial, w4);
}

}  // namespace

// sha256rnds2 keeps the eight working words as two registers, ABEF and CDGH
// (A in the top lane). The state array is converted to that form once, on
// entry, and back on exit.
[[gnu::target("sha,sse4.1")]]
void sha256_compress_shani(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t n) {
    // Reverses the bytes within each 32-bit lane: big-endian message words.
    const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);

    for (; n > 0; --n, blocks += 64) {
        const __m128i abef_saved = abef;
        const __m128i cdgh_saved = cdgh;
        const auto* in = reinterpret_cast<const __m128i*>(blocks);

        // A ring of four registers holds W for the last four groups of rounds.
        __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(in + 0), byte_swap);
        __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), byte_swap);
        __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), byte_swap);
        __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), byte_swap);
        four_rounds(abef, cdgh, w0, 0);
        four_rounds(abef, cdgh, w1, 1);
        four_rounds(abef, cdgh, w2, 2);
        four_rounds(abef, cdgh, w3, 3);
        for (int group = 4; group < 16; group += 4) {
            w0 = next_words(w0, w1, w2, w3);
            four_rounds(abef, cdgh, w0, group);
            w1 = next_words(w1, w2, w3, w0);
            four_rounds(abef, cdgh, w1, group + 1);
            w2 = next_words(w2, w3, w0, w1);
            four_rounds(abef, cdgh, w2, group + 2);
            w3 = next_words(w3, w0, w1, w2);
            four_rounds(abef, cdgh, w3, group + 3);
        }

        abef = _mm_add_epi32(abef, abef_saved);
        cdgh = _mm_add_epi32(cdgh, cdgh_saved);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
    wipe_vector_registers_sse();  // HMAC's keyed states and the message went through them
}

}  // namespace quelvor

#endif  // x86
