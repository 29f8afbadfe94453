// SHA-256 and SHA-224 core (FIPS 180-2 with its change notice): init/update/
// final, the portable compression with its 64 rounds written out, the run-time
// choice of the compression variant and the known-answer tests.
#include "digest/sha256.hpp"

#include <cstring>

#include "digest/block_buffer.hpp"
#include "digest/compress_dispatch.hpp"
#include "digest/digest_kat.hpp"
#include "err/memory.hpp"

namespace quelvor {

// Defined outside the unnamed namespace because sha256_shani.cpp reads it too; the extern
// declaration in the header gives this const array external linkage. The SHA-NI code loads four
// constants at a time with _mm_load_si128, which requires 16-byte alignment, so dropping alignas
// could make it fault. The order matters as well: group 15 there reads entries 60..63.
alignas(16) const std::uint32_t kSha256RoundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

namespace {

// n must lie in 1..31, because n = 0 would shift left by 32, which is undefined for a 32-bit
// value. The calls here use 2 to 25.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Works from single bytes, so p may be unaligned and host byte order plays no part: 61 62 63 80
// gives 0x61626380. Widening before the shift keeps a high byte out of the sign bit of an int.
inline std::uint32_t load_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// The functions of FIPS 180-2 4.1.2.
constexpr std::uint32_t ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
// Bitwise majority: z counts only where x and y differ. For bits x=0, y=1, z=1 it gives 0 | (1 &
// 1) = 1.
constexpr std::uint32_t maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (z & (x | y));
}
// The two big sigmas mix the working variables a and e in ROUND; the two small ones serve the
// message schedule in W_NEXT.
constexpr std::uint32_t big_sigma0(std::uint32_t x) { return rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22); }
constexpr std::uint32_t big_sigma1(std::uint32_t x) { return rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25); }
// The last term is a plain shift, not a rotation, so low bits fall off. For x = 1 the rotations
// give 0x02000000 and 0x00004000, the shift gives 0, and the result is 0x02004000.
constexpr std::uint32_t small_sigma0(std::uint32_t x) { return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3); }
constexpr std::uint32_t small_sigma1(std::uint32_t x) { return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10); }

// One round (FIPS 180-2 6.2.2): T1 = h + S1(e) + Ch(e, f, g) + K[t] + W[t],
// T2 = S0(a) + Maj(a, b, c). Instead of moving all eight words, the names rotate
// by one from round to round: the round adds T1 into d (the next e) and puts
// T1 + T2 in h (the next a).
#define ROUND(a, b, c, d, e, f, g, h, t, wt)                                  \
    do {                                                                      \
        const std::uint32_t t1 =                                              \
            h + big_sigma1(e) + ch(e, f, g) + kSha256RoundConstants[t] + (wt); \
        d += t1;                                                              \
        h = t1 + big_sigma0(a) + maj(a, b, c);                                \
    } while (0)

// The schedule lives in a ring of 16 words: W[t] for t >= 16 replaces W[t-16].
#define W_LOAD(t) (w[t] = load_be32(block + 4 * (t)))
// The += supplies the W[t-16] term, since the slot still holds that word. For t = 16 it adds
// values from slots 14, 9 and 1 into slot 0. It must run once for each t in rising order; ROUND
// expands wt a single time, and a second expansion would add the terms twice and spoil later
// words.
#define W_NEXT(t) \
    (w[(t) & 15] += small_sigma1(w[((t) - 2) & 15]) + w[((t) - 7) & 15] + small_sigma0(w[((t) - 15) & 15]))

// Folds one 64-byte block into state. The eight locals change in every round while state keeps the
// old chaining words for the additions at the end.
void compress_block(std::uint32_t state[8], const std::uint8_t* block) {
    std::uint32_t w[16];
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];

    ROUND(a, b, c, d, e, f, g, h, 0, W_LOAD(0));
    // Round 0 left the new A in h and the new E in d. Passing h first puts d in the fifth place,
    // where the macro expects e, so no word has to be copied. The order repeats every eight
    // rounds.
    ROUND(h, a, b, c, d, e, f, g, 1, W_LOAD(1));
    ROUND(g, h, a, b, c, d, e, f, 2, W_LOAD(2));
    ROUND(f, g, h, a, b, c, d, e, 3, W_LOAD(3));
    ROUND(e, f, g, h, a, b, c, d, 4, W_LOAD(4));
    ROUND(d, e, f, g, h, a, b, c, 5, W_LOAD(5));
    ROUND(c, d, e, f, g, h, a, b, 6, W_LOAD(6));
    ROUND(b, c, d, e, f, g, h, a, 7, W_LOAD(7));
    ROUND(a, b, c, d, e, f, g, h, 8, W_LOAD(8));
    ROUND(h, a, b, c, d, e, f, g, 9, W_LOAD(9));
    ROUND(g, h, a, b, c, d, e, f, 10, W_LOAD(10));
    ROUND(f, g, h, a, b, c, d, e, 11, W_LOAD(11));
    ROUND(e, f, g, h, a, b, c, d, 12, W_LOAD(12));
    ROUND(d, e, f, g, h, a, b, c, 13, W_LOAD(13));
    ROUND(c, d, e, f, g, h, a, b, 14, W_LOAD(14));
    ROUND(b, c, d, e, f, g, h, a, 15, W_LOAD(15));
    // From here on the ring is extended instead of loaded. The round number is still passed in
    // full, because it indexes the 64 constants, while W_NEXT masks it with 15 for the ring.
    ROUND(a, b, c, d, e, f, g, h, 16, W_NEXT(16));
    ROUND(h, a, b, c, d, e, f, g, 17, W_NEXT(17));
    ROUND(g, h, a, b, c, d, e, f, 18, W_NEXT(18));
    ROUND(f, g, h, a, b, c, d, e, 19, W_NEXT(19));
    ROUND(e, f, g, h, a, b, c, d, 20, W_NEXT(20));
    ROUND(d, e, f, g, h, a, b, c, 21, W_NEXT(21));
    ROUND(c, d, e, f, g, h, a, b, 22, W_NEXT(22));
    ROUND(b, c, d, e, f, g, h, a, 23, W_NEXT(23));
    ROUND(a, b, c, d, e, f, g, h, 24, W_NEXT(24));
    ROUND(h, a, b, c, d, e, f, g, 25, W_NEXT(25));
    ROUND(g, h, a, b, c, d, e, f, 26, W_NEXT(26));
    ROUND(f, g, h, a, b, c, d, e, 27, W_NEXT(27));
    ROUND(e, f, g, h, a, b, c, d, 28, W_NEXT(28));
    ROUND(d, e, f, g, h, a, b, c, 29, W_NEXT(29));
    ROUND(c, d, e, f, g, h, a, b, 30, W_NEXT(30));
    ROUND(b, c, d, e, f, g, h, a, 31, W_NEXT(31));
    // The ring has been replaced once by now, so W[32] is made from W[30], W[25], W[17] and W[16],
    // found in slots 14, 9, 1 and 0.
    ROUND(a, b, c, d, e, f, g, h, 32, W_NEXT(32));
    ROUND(h, a, b, c, d, e, f, g, 33, W_NEXT(33));
    ROUND(g, h, a, b, c, d, e, f, 34, W_NEXT(34));
    ROUND(f, g, h, a, b, c, d, e, 35, W_NEXT(35));
    ROUND(e, f, g, h, a, b, c, d, 36, W_NEXT(36));
    ROUND(d, e, f, g, h, a, b, c, 37, W_NEXT(37));
    ROUND(c, d, e, f, g, h, a, b, 38, W_NEXT(38));
    ROUND(b, c, d, e, f, g, h, a, 39, W_NEXT(39));
    ROUND(a, b, c, d, e, f, g, h, 40, W_NEXT(40));
    ROUND(h, a, b, c, d, e, f, g, 41, W_NEXT(41));
    ROUND(g, h, a, b, c, d, e, f, 42, W_NEXT(42));
    ROUND(f, g, h, a, b, c, d, e, 43, W_NEXT(43));
    ROUND(e, f, g, h, a, b, c, d, 44, W_NEXT(44));
    ROUND(d, e, f, g, h, a, b, c, 45, W_NEXT(45));
    ROUND(c, d, e, f, g, h, a, b, 46, W_NEXT(46));
    ROUND(b, c, d, e, f, g, h, a, 47, W_NEXT(47));
    ROUND(a, b, c, d, e, f, g, h, 48, W_NEXT(48));
    ROUND(h, a, b, c, d, e, f, g, 49, W_NEXT(49));
    ROUND(g, h, a, b, c, d, e, f, 50, W_NEXT(50));
    ROUND(f, g, h, a, b, c, d, e, 51, W_NEXT(51));
    ROUND(e, f, g, h, a, b, c, d, 52, W_NEXT(52));
    ROUND(d, e, f, g, h, a, b, c, 53, W_NEXT(53));
    ROUND(c, d, e, f, g, h, a, b, 54, W_NEXT(54));
    ROUND(b, c, d, e, f, g, h, a, 55, W_NEXT(55));
    ROUND(a, b, c, d, e, f, g, h, 56, W_NEXT(56));
    ROUND(h, a, b, c, d, e, f, g, 57, W_NEXT(57));
    ROUND(g, h, a, b, c, d, e, f, 58, W_NEXT(58));
    ROUND(f, g, h, a, b, c, d, e, 59, W_NEXT(59));
    ROUND(e, f, g, h, a, b, c, d, 60, W_NEXT(60));
    ROUND(d, e, f, g, h, a, b, c, 61, W_NEXT(61));
    ROUND(c, d, e, f, g, h, a, b, 62, W_NEXT(62));
    ROUND(b, c, d, e, f, g, h, a, 63, W_NEXT(63));

    // 64 rounds are eight full turns of the names, so each variable is back in its own role and
    // adds to the matching chaining word, modulo 2^32. A changed number of rounds that is not a
    // multiple of eight would misplace them.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
    wipe_bytes(w, sizeof w);  // the schedule holds the message
}

#undef ROUND
#undef W_LOAD
#undef W_NEXT

// ---- Run-time choice of the compression variant. ----

// One dispatch point for SHA-256 and SHA-224 alike.
constexpr Sha256Impl kImpls[] = {
    {"portable", sha256_compress_portable, [] { return true; }},
#if defined(__x86_64__) || defined(__i386__)
    {"shani", sha256_compress_shani, sha256_impl_shani_usable},
#endif
};

using Dispatch = CompressDispatch<kImpls>;

// Ties the shared block_buffer templates to SHA-256. SHA-224 uses it too, as the two differ just
// in starting words and digest length.
struct Sha256Blocks {
    using Context = Sha256Context;
    static constexpr bool kBigEndian = true;
    // Looks up the active variant on each call, so a pointer is not kept here when the selection
    // changes.
    static Sha256CompressFn compress() { return Dispatch::active(); }
};

}  // namespace

// Each block starts from the state left by the one before. n = 0 changes nothing; otherwise blocks
// must give 64 * n readable bytes, with no alignment needed.
void sha256_compress_portable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t n) {
    for (; n > 0; --n, blocks += 64) compress_block(state, blocks);
}

// These wrappers expose the file-local Dispatch. A selection made through them applies to SHA-224
// as well.
std::span<const Sha256Impl> sha256_impls() { return Dispatch::impls(); }
void sha256_impl_select_best() { Dispatch::select_best(); }
const Sha256Impl& sha256_impl_active() { return Dispatch::active_impl(); }
bool sha256_impl_select(const Sha256Impl& impl) { return Dispatch::select(impl); }

// ---- The core operations. ----

void sha256_init(Sha256Context& ctx) {
    // FIPS 180-2 5.3.2.
    static constexpr std::uint32_t iv[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                            0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    block_init<Sha256Blocks>(ctx, iv);
}

// Only the starting words differ from sha256_init. The context does not record which of the two
// was used, so the caller must pair this with sha224_final; sha256_final would write 32 bytes that
// are neither hash of the message.
void sha224_init(Sha256Context& ctx) {
    // FIPS 180-2 change notice 1, 5.3.2.
    static constexpr std::uint32_t iv[8] = {0xc1059ed8u, 0x367cd507u, 0x3070dd17u, 0xf70e5939u,
                                            0xffc00b31u, 0x68581511u, 0x64f98fa7u, 0xbefa4fa4u};
    block_init<Sha256Blocks>(ctx, iv);
}

// Also does the work of sha224_update, which forwards here from the header. Message pieces may be
// of any size, since incomplete blocks wait in ctx.buffer.
void sha256_update(Sha256Context& ctx, const void* data, std::size_t length) {
    block_update<Sha256Blocks>(ctx, data, length);
}

// out needs room for all 32 bytes, even if the context was started by sha224_init.
void sha256_final(std::uint8_t out[32], Sha256Context& ctx) { block_final<Sha256Blocks>(out, ctx); }

// Finishes as SHA-256 into a local array and keeps the first 28 bytes, which drops the last state
// word. Writing straight to out would overrun a 28-byte buffer by four bytes.
void sha224_final(std::uint8_t out[28], Sha256Context& ctx) {
    std::uint8_t full[32];
    sha256_final(full, ctx);
    std::memcpy(out, full, 28);
    // The local copy holds the digest and also the dropped word, which the caller does not
    // receive, so it is cleared before the stack space is reused.
    wipe_bytes(full, sizeof full);
}

// A copy of the library built for the load tests sets this to 1, so that one
// expected byte is wrong and the known-answer test fails (no shipped build does).
#ifndef QUELVOR_TEST_WRONG_SHA256_ANSWER
#define QUELVOR_TEST_WRONG_SHA256_ANSWER 0
#endif

// FIPS 180-2 Appendix B.1 and B.2.
int sha256_self_test() {
    // The messages are 3 and 56 bytes long, so one pads within a single block and the other needs
    // two. With the test macro at 1 the first expected byte becomes 0xba ^ 1 = 0xbb, which the
    // correct digest of "abc" cannot match.
    static constexpr DigestKat<kSha256Size> kats[] = {
        {"abc",
         {0xba ^ QUELVOR_TEST_WRONG_SHA256_ANSWER, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
          0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x24, 0x8d, 0x6a, 0x61, 0xd2, 0x06, 0x38, 0xb8, 0xe5, 0xc0, 0x26, 0x93, 0x0c, 0x3e, 0x60, 0x39,
          0xa3, 0x3c, 0xe4, 0x59, 0x64, 0xff, 0x21, 0x67, 0xf6, 0xec, 0xed, 0xd4, 0x19, 0xdb, 0x06, 0xc1}},
    };
    // Hashes through the public functions and so tests the compression variant active at the time,
    // not each one in the table.
    return run_digest_kats(kats, sha256_init, sha256_update, sha256_final);
}

// FIPS 180-2 change notice 1, the SHA-224 examples (same messages as SHA-256).
int sha224_self_test() {
    // The expected digests have 28 bytes, so these cases check the SHA-224 starting words and the
    // truncation in sha224_final.
    static constexpr DigestKat<kSha224Size> kats[] = {
        {"abc",
         {0x23, 0x09, 0x7d, 0x22, 0x34, 0x05, 0xd8, 0x22, 0x86, 0x42, 0xa4, 0x77, 0xbd, 0xa2,
          0x55, 0xb3, 0x2a, 0xad, 0xbc, 0xe4, 0xbd, 0xa0, 0xb3, 0xf7, 0xe3, 0x6c, 0x9d, 0xa7}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x75, 0x38, 0x8b, 0x16, 0x51, 0x27, 0x76, 0xcc, 0x5d, 0xba, 0x5d, 0xa1, 0xfd, 0x89,
          0x01, 0x50, 0xb0, 0xc6, 0x45, 0x5c, 0xb4, 0xf5, 0x8b, 0x19, 0x52, 0x52, 0x25, 0x25}},
    };
    // Compression is shared with SHA-256, but a pass there says nothing about the separate init
    // and final used here.
    return run_digest_kats(kats, sha224_init, sha224_update, sha224_final);
}

}  // namespace quelvor
