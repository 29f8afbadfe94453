// The VAES engine: two blocks per YMM register (VAES with AVX2), sixteen in
// flight in the parallel modes; the serial modes and single blocks run on
// the 128-bit instructions. The key schedules are those of aes_ni.cpp.
#include "cipher/aes.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__)
// Both macros have to be set before the include below, since the header's text cannot see a macro
// defined after it.
#define QV_AES_TARGET "aes,avx2,vaes"
#define QV_AES_AVX 1
#include "cipher/aes_ni_modes.hpp"

namespace quelvor {

bool aes_vaes_usable() {
    const CpuFeatures& f = cpu_features();
    // The AES-NI check stays in the chain because the short paths below run the 128-bit
    // instructions. A caller needs a true result before using the other functions: their
    // instructions fault on a CPU that lacks them.
    return aes_ni_usable() && f.avx && f.avx2 && f.vaes;
}

namespace {

// The vector type handed to the mode templates, in the place Xmm takes for short input. The low
// half holds the earlier block in memory, and the AES instructions treat each half as a separate
// block.
struct Ymm {
    using V = __m256i;
    static constexpr std::size_t kBlocks = 2;
    static constexpr std::size_t kBytes = 32;
    QV_AES_INLINE static V load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    QV_AES_INLINE static void store(std::uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // Both halves need the same round key, so a 128-bit key is repeated in each.
    QV_AES_INLINE static V broadcast(__m128i k) { return _mm256_broadcastsi128_si256(k); }
    QV_AES_INLINE static __m128i low(V v) { return _mm256_castsi256_si128(v); }
    QV_AES_INLINE static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
    QV_AES_INLINE static V enc(V a, V k) { return _mm256_aesenc_epi128(a, k); }
    QV_AES_INLINE static V enclast(V a, V k) { return _mm256_aesenclast_epi128(a, k); }
    QV_AES_INLINE static V dec(V a, V k) { return _mm256_aesdec_epi128(a, k); }
    QV_AES_INLINE static V declast(V a, V k) { return _mm256_aesdeclast_epi128(a, k); }
    // The cast leaves the upper half undefined until the insert fills it with the block at p.
    QV_AES_INLINE static V with_before(__m128i before, const std::uint8_t* p) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(before), load128(p), 1);
    }
    // Arguments run from byte 31 down to byte 0, so j lands in byte 15 and j + 1 in byte 31, the
    // last byte of each block: offsets(4) gives 4 and 5.
    QV_AES_INLINE static V offsets(int j) {
        return _mm256_set_epi8(static_cast<char>(j + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               static_cast<char>(j), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // The same step for both blocks: offsets(0) plus offsets_add(16) equals offsets(16).
    QV_AES_INLINE static V offsets_add(int n) {
        return _mm256_set_epi8(static_cast<char>(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               static_cast<char>(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // No carry leaves a byte: FF plus 1 gives 00 and the byte beside it is unchanged.
    QV_AES_INLINE static V add_bytes(V a, V b) { return _mm256_add_epi8(a, b); }
    // Adds n and n + 1 to the low 64 bits of the two blocks; a carry does not reach the upper 64.
    QV_AES_INLINE static V counters(V c, long long n) { return _mm256_add_epi64(c, _mm256_set_epi64x(0, n + 1, 0, n)); }
    // Only bytes 12 to 15 of each block change, modulo 2^32, as a little-endian integer; a
    // big-endian counter has to go through swap32 first.
    QV_AES_INLINE static V counters32(V c, int n) { return _mm256_add_epi32(c, _mm256_set_epi32(n + 1, 0, 0, 0, n, 0, 0, 0)); }
    // Reverses bytes 12 to 15 of each block and keeps the rest, so 00 00 00 02 becomes the integer
    // 2. Applying it twice restores the input.
    QV_AES_INLINE static V swap32(V v) {
        const __m256i reverse = _mm256_broadcastsi128_si256(
            _mm_set_epi8(12, 13, 14, 15, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
        return _mm256_shuffle_epi8(v, reverse);
    }
    QV_AES_INLINE static V swap(V v) {
        const __m256i reverse = _mm256_broadcastsi128_si256(
            _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        return _mm256_shuffle_epi8(v, reverse);
    }
};

// Fewer blocks than one group of eight registers (a partial block, a CMAC
// step) are not worth the wider key set-up.
constexpr std::size_t kWideFrom = 16;

}  // namespace

QV_AES_FN void aes_vaes_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out,
                                       std::size_t n) {
    // The last argument picks the direction, true for encryption. 15 blocks stay on Xmm, 16 fill
    // eight Ymm registers.
    if (n < kWideFrom) ecb_blocks<Xmm>(ctx, in, out, n, true);
    else ecb_blocks<Ymm>(ctx, in, out, n, true);
}

QV_AES_FN void aes_vaes_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out,
                                       std::size_t n) {
    if (n < kWideFrom) ecb_blocks<Xmm>(ctx, in, out, n, false);
    else ecb_blocks<Ymm>(ctx, in, out, n, false);
}

QV_AES_FN void aes_vaes_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0,
                                    std::uint32_t* cache) {
    ctr32_start<Xmm>(ctx, j0, e_j0, cache);
}

// The cache parameter is unnamed because this engine does not read it.
QV_AES_FN void aes_vaes_ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t*,
                                  std::uint32_t first, const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    // The length is in bytes, so the switch comes at 256.
    if (length < 16 * kWideFrom) ctr32_xor<Xmm>(ctx, j0, first, in, out, length);
    else ctr32_xor<Ymm>(ctx, j0, first, in, out, length);
}

// Short runs (a one-shot message) on one block per register: the wider key
// set-up would cost more than the second block per register saves.
QV_AES_FN void aes_vaes_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    if (n < kWideFrom) mode_blocks<Xmm>(ctx, out, in, n);
    else mode_blocks<Ymm>(ctx, out, in, n);
}

}  // namespace quelvor

#else

namespace quelvor {

// Elsewhere this false keeps callers off the empty bodies below, which would leave the output
// unwritten without any error.
bool aes_vaes_usable() { return false; }
void aes_vaes_encrypt_blocks(const AesContext&, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void aes_vaes_decrypt_blocks(const AesContext&, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void aes_vaes_whole_blocks(AesContext&, std::uint8_t*, const std::uint8_t*, std::size_t) {}
void aes_vaes_ctr32_start(const AesContext&, const std::uint8_t*, std::uint8_t*, std::uint32_t*) {}
void aes_vaes_ctr32_xor(const AesContext&, const std::uint8_t*, const std::uint32_t*, std::uint32_t,
                        const std::uint8_t*, std::uint8_t*, std::size_t) {}

}  // namespace quelvor

#endif
