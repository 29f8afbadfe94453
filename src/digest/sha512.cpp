// SHA-512 and SHA-384 core (FIPS 180-2): init/update/final with a 128-bit bit
// count, the portable compression (80 rounds in a loop over a 16-word schedule
// ring), the variant table and the known-answer tests.
#include "digest/sha512.hpp"

#include <cstring>

#include "digest/block_buffer.hpp"
#include "digest/compress_dispatch.hpp"
#include "digest/digest_kat.hpp"
#include "err/memory.hpp"

namespace quelvor {


namespace {

// The round macro reads the constants through this name. The AVX2 code builds its doubled table
// from the same array, so both variants share one set.
constexpr const std::uint64_t* kK = kSha512Constants;

// Plain 64-bit arithmetic throughout.
constexpr std::uint64_t rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Shifting bytes in from the top makes the result independent of the host's byte order and of the
// alignment of p: six zero bytes followed by 01 02 give 0x0102.
inline std::uint64_t load_be64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

// The functions of FIPS 180-2 4.1.3.
constexpr std::uint64_t ch(std::uint64_t x, std::uint64_t y, std::uint64_t z) { return z ^ (x & (y ^ z)); }
// Each result bit is the value held by at least two of the inputs: for bits 1, 0, 1 it is (1 & 0)
// | (1 & (1 | 0)) = 1.
constexpr std::uint64_t maj(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
    return (x & y) | (z & (x | y));
}
// The big sigmas mix the working variables and use three rotations. The small ones serve the
// schedule and end in a plain shift that drops bits, so the two kinds are not interchangeable.
constexpr std::uint64_t big_sigma0(std::uint64_t x) { return rotr(x, 28) ^ rotr(x, 34) ^ rotr(x, 39); }
constexpr std::uint64_t big_sigma1(std::uint64_t x) { return rotr(x, 14) ^ rotr(x, 18) ^ rotr(x, 41); }
constexpr std::uint64_t small_sigma0(std::uint64_t x) { return rotr(x, 1) ^ rotr(x, 8) ^ (x >> 7); }
constexpr std::uint64_t small_sigma1(std::uint64_t x) { return rotr(x, 19) ^ rotr(x, 61) ^ (x >> 6); }

// FIPS 180-2 6.3.2, with the schedule kept in a ring of 16 words: from round 16
// on, word t mod 16 (still W[t-16]) is replaced by W[t] just before its use.
// The loop runs over groups of 16 rounds written out with the working
// variables renamed instead of moved, which keeps them all in registers.
#define QV_SHA512_ROUND(i, a, b, c, d, e, f, g, h)                                                      \
    do {                                                                                                \
        if (t != 0)                                                                                     \
            w[i] += small_sigma1(w[((i) + 14) & 15]) + w[((i) + 9) & 15] + small_sigma0(w[((i) + 1) & 15]); \
        const std::uint64_t t1 = h + big_sigma1(e) + ch(e, f, g) + kK[t + (i)] + w[i];                  \
        d += t1;                                                                                        \
        h = t1 + big_sigma0(a) + maj(a, b, c);                                                          \
    } while (0)

// Works on local copies of the chaining words and writes state only after round 79, because the
// final additions need the old values.
void compress_block(std::uint64_t state[8], const std::uint8_t* block) {
    std::uint64_t w[16];
    // These are W[0] to W[15]. The first group uses them as they stand, which is why the macro
    // skips the schedule step when t is 0.
    for (int i = 0; i < 16; ++i) w[i] = load_be64(block + 8 * i);
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Five groups of 16 make the 80 rounds. At t = 16, i = 0 the macro adds small_sigma1(w[14]),
    // w[9] and small_sigma0(w[1]) to w[0], turning W[0] into W[16]. The rounds must stay in order,
    // since later words depend on those just replaced.
    for (int t = 0; t < 80; t += 16) {
        QV_SHA512_ROUND(0, a, b, c, d, e, f, g, h);
        // The previous round left its new a in h and its new e in d, so the argument list turns by
        // one place. After eight rounds the names line up again, so each group ends with every
        // variable back in its own role.
        QV_SHA512_ROUND(1, h, a, b, c, d, e, f, g);
        QV_SHA512_ROUND(2, g, h, a, b, c, d, e, f);
        QV_SHA512_ROUND(3, f, g, h, a, b, c, d, e);
        QV_SHA512_ROUND(4, e, f, g, h, a, b, c, d);
        QV_SHA512_ROUND(5, d, e, f, g, h, a, b, c);
        QV_SHA512_ROUND(6, c, d, e, f, g, h, a, b);
        QV_SHA512_ROUND(7, b, c, d, e, f, g, h, a);
        QV_SHA512_ROUND(8, a, b, c, d, e, f, g, h);
        QV_SHA512_ROUND(9, h, a, b, c, d, e, f, g);
        QV_SHA512_ROUND(10, g, h, a, b, c, d, e, f);
        QV_SHA512_ROUND(11, f, g, h, a, b, c, d, e);
        QV_SHA512_ROUND(12, e, f, g, h, a, b, c, d);
        QV_SHA512_ROUND(13, d, e, f, g, h, a, b, c);
        QV_SHA512_ROUND(14, c, d, e, f, g, h, a, b);
        QV_SHA512_ROUND(15, b, c, d, e, f, g, h, a);
    }
    // Adding the input chaining words, modulo 2^64, keeps the block from being undone by running
    // the rounds backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
    // The last 16 schedule words are enough to run the recurrence backwards to the message block,
    // so they must not stay on the stack.
    wipe_bytes(w, sizeof w);
}

#undef QV_SHA512_ROUND

// ---- Run-time choice of the compression variant. ----

// One dispatch point for SHA-512 and SHA-384 alike.
constexpr Sha512Impl kImpls[] = {
    {"portable", sha512_compress_portable, [] { return true; }},
#if defined(__x86_64__) || defined(__i386__)
    {"avx2", sha512_compress_avx2, sha512_impl_avx2_usable},
#endif
};

using Dispatch = CompressDispatch<kImpls>;

// Tells the shared block-buffer templates which context, byte order and compression to use.
// SHA-512 and SHA-384 both go through it and differ only in initial values and output length.
struct Sha512Blocks {
    using Context = Sha512Context;
    static constexpr bool kBigEndian = true;
    // A function rather than a constant, because the active entry can change at run time.
    static Sha512CompressFn compress() { return Dispatch::active(); }
};

}  // namespace

// The state left by one block is the input of the next, so blocks must come in message order. With
// n = 0 nothing is read and the state is unchanged.
void sha512_compress_portable(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t n) {
    for (; n > 0; --n, blocks += 128) compress_block(state, blocks);
}

// Dispatch is local to this source file, so these four functions are how other code reaches the
// table and the choice.
std::span<const Sha512Impl> sha512_impls() { return Dispatch::impls(); }
void sha512_impl_select_best() { Dispatch::select_best(); }
const Sha512Impl& sha512_impl_active() { return Dispatch::active_impl(); }
// Variants exchange nothing but the eight chaining words, so a context begun under one can be
// finished under another.
bool sha512_impl_select(const Sha512Impl& impl) { return Dispatch::select(impl); }

// ---- The core operations. ----

void sha512_init(Sha512Context& ctx) {
    // FIPS 180-2 5.3.4.
    static constexpr std::uint64_t iv[8] = {0x6a09e667f3bcc908u, 0xbb67ae8584caa73bu, 0x3c6ef372fe94f82bu,
                                            0xa54ff53a5f1d36f1u, 0x510e527fade682d1u, 0x9b05688c2b3e6c1fu,
                                            0x1f83d9abfb41bd6bu, 0x5be0cd19137e2179u};
    block_init<Sha512Blocks>(ctx, iv);
}

// Distinct initial values keep a SHA-384 digest from being simply the first 48 bytes of the
// SHA-512 digest of the same message.
void sha384_init(Sha512Context& ctx) {
    // FIPS 180-2 5.3.3.
    static constexpr std::uint64_t iv[8] = {0xcbbb9d5dc1059ed8u, 0x629a292a367cd507u, 0x9159015a3070dd17u,
                                            0x152fecd8f70e5939u, 0x67332667ffc00b31u, 0x8eb44a8768581511u,
                                            0xdb0c2e0d64f98fa7u, 0x47b5481dbefa4fa4u};
    block_init<Sha512Blocks>(ctx, iv);
}

// The 128-bit count is kept as two 64-bit halves, the block is 128 bytes.
void sha512_update(Sha512Context& ctx, const void* data, std::size_t length) {
    // The low half alone would wrap after 2^61 bytes, which is 2^64 bits.
    block_update<Sha512Blocks>(ctx, data, length);
}

// The bound in the parameter is not enforced by the language; the caller must supply all 64 bytes.
void sha512_final(std::uint8_t out[64], Sha512Context& ctx) { block_final<Sha512Blocks>(out, ctx); }

void sha384_final(std::uint8_t out[48], Sha512Context& ctx) {
    // The full digest needs its own buffer, since out has room for only 48 of the 64 bytes.
    std::uint8_t full[64];
    sha512_final(full, ctx);
    // Keeps H0 to H5, six words of 8 bytes.
    std::memcpy(out, full, 48);
    // The 16 bytes left out of the result would complete the final chaining value, so they are
    // erased too.
    wipe_bytes(full, sizeof full);
}

// FIPS 180-2 Appendix C.1 and C.2.
int sha512_self_test() {
    // The two messages cover both padding cases. "abc" fits one block; the second has 112 bytes,
    // and with the 0x80 byte and the 16-byte length it needs 129, one more than a block holds, so
    // padding spills into a second.
    static constexpr DigestKat<kSha512Size> kats[] = {
        {"abc",
         {0xdd, 0xaf, 0x35, 0xa1, 0x93, 0x61, 0x7a, 0xba, 0xcc, 0x41, 0x73, 0x49, 0xae, 0x20, 0x41, 0x31,
          0x12, 0xe6, 0xfa, 0x4e, 0x89, 0xa9, 0x7e, 0xa2, 0x0a, 0x9e, 0xee, 0xe6, 0x4b, 0x55, 0xd3, 0x9a,
          0x21, 0x92, 0x99, 0x2a, 0x27, 0x4f, 0xc1, 0xa8, 0x36, 0xba, 0x3c, 0x23, 0xa3, 0xfe, 0xeb, 0xbd,
          0x45, 0x4d, 0x44, 0x23, 0x64, 0x3c, 0xe8, 0x0e, 0x2a, 0x9a, 0xc9, 0x4f, 0xa5, 0x4c, 0xa4, 0x9f}},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
         "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         {0x8e, 0x95, 0x9b, 0x75, 0xda, 0xe3, 0x13, 0xda, 0x8c, 0xf4, 0xf7, 0x28, 0x14, 0xfc, 0x14, 0x3f,
          0x8f, 0x77, 0x79, 0xc6, 0xeb, 0x9f, 0x7f, 0xa1, 0x72, 0x99, 0xae, 0xad, 0xb6, 0x88, 0x90, 0x18,
          0x50, 0x1d, 0x28, 0x9e, 0x49, 0x00, 0xf7, 0xe4, 0x33, 0x1b, 0x99, 0xde, 0xc4, 0xb5, 0x43, 0x3a,
          0xc7, 0xd3, 0x29, 0xee, 0xb6, 0xdd, 0x26, 0x54, 0x5e, 0x96, 0xe5, 0x5b, 0x87, 0x4b, 0xe9, 0x09}},
    };
    // Goes through the ordinary init, update and final, so it exercises the compression variant
    // active at the time. To test another, select it first.
    return run_digest_kats(kats, sha512_init, sha512_update, sha512_final);
}

// FIPS 180-2 Appendix D.1 and D.2.
int sha384_self_test() {
    // Same messages as for SHA-512; what these add is a check of the separate initial values and
    // the cut to 48 bytes.
    static constexpr DigestKat<kSha384Size> kats[] = {
        {"abc",
         {0xcb, 0x00, 0x75, 0x3f, 0x45, 0xa3, 0x5e, 0x8b, 0xb5, 0xa0, 0x3d, 0x69, 0x9a, 0xc6, 0x50, 0x07,
          0x27, 0x2c, 0x32, 0xab, 0x0e, 0xde, 0xd1, 0x63, 0x1a, 0x8b, 0x60, 0x5a, 0x43, 0xff, 0x5b, 0xed,
          0x80, 0x86, 0x07, 0x2b, 0xa1, 0xe7, 0xcc, 0x23, 0x58, 0xba, 0xec, 0xa1, 0x34, 0xc8, 0x25, 0xa7}},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
         "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         {0x09, 0x33, 0x0c, 0x33, 0xf7, 0x11, 0x47, 0xe8, 0x3d, 0x19, 0x2f, 0xc7, 0x82, 0xcd, 0x1b, 0x47,
          0x53, 0x11, 0x1b, 0x17, 0x3b, 0x3b, 0x05, 0xd2, 0x2f, 0xa0, 0x80, 0x86, 0xe3, 0xb0, 0xf7, 0x12,
          0xfc, 0xc7, 0xc7, 0x1a, 0x55, 0x7e, 0x2d, 0xb9, 0x66, 0xc3, 0xe9, 0xfa, 0x91, 0x74, 0x60, 0x39}},
    };
    return run_digest_kats(kats, sha384_init, sha384_update, sha384_final);
}

}  // namespace quelvor
