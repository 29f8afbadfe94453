// SHA-1 core (FIPS 180-2): init/update/final, the portable compression with its
// 80 steps written out, the run-time choice of the compression variant and the
// known-answer test.
#include "digest/sha1.hpp"

#include "digest/block_buffer.hpp"
#include "digest/compress_dispatch.hpp"
#include "err/memory.hpp"
#include "digest/digest_kat.hpp"

namespace quelvor {

namespace {

// n must lie in 1..31, because n = 0 would shift right by 32, which is undefined for a 32-bit
// value. The calls here use 1, 5 and 30.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Builds the word byte by byte, so p needs no alignment and the result is the same on a host of
// either byte order: 61 62 63 80 gives 0x61626380. Each byte is widened to uint32_t first, since a
// byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
inline std::uint32_t load_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// The step functions of FIPS 180-2 4.1.1.
constexpr std::uint32_t f_ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
constexpr std::uint32_t f_parity(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
// Bitwise majority: where x and y agree their value wins, and where they differ z decides. For
// bits x=1, y=0, z=1 this is 0 | (1 & 1) = 1.
constexpr std::uint32_t f_maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (z & (x | y));
}

// One step (FIPS 180-2 6.1.2): T = ROTL5(a) + f(b, c, d) + e + K + W[t]; the
// renaming e=d, d=c, c=ROTL30(b), b=a, a=T is done by rotating the argument
// names from one step to the next, so the step only adds into e and turns b.
#define SHA1_STEP(f, k, a, b, c, d, e, wt)           \
    do {                                             \
        e += rotl(a, 5) + f(b, c, d) + (k) + (wt);   \
        b = rotl(b, 30);                             \
    } while (0)
#define STEP1(a, b, c, d, e, wt) SHA1_STEP(f_ch, 0x5a827999u, a, b, c, d, e, wt)
// Uses the same function as STEP4, so the constant is all that separates steps 20-39 from steps
// 60-79.
#define STEP2(a, b, c, d, e, wt) SHA1_STEP(f_parity, 0x6ed9eba1u, a, b, c, d, e, wt)
#define STEP3(a, b, c, d, e, wt) SHA1_STEP(f_maj, 0x8f1bbcdcu, a, b, c, d, e, wt)
#define STEP4(a, b, c, d, e, wt) SHA1_STEP(f_parity, 0xca62c1d6u, a, b, c, d, e, wt)

// The schedule lives in a ring of 16 words: W[t] for t >= 16 replaces W[t-16].
#define W_LOAD(t) (w[t] = load_be32(block + 4 * (t)))
// Needs t in rising order, each value once, because it overwrites the oldest word. For t = 16 it
// reads slots 13, 8, 2 and 0 and stores into slot 0, which held W[0]. The macro has a side effect
// on w, so SHA1_STEP must expand its wt argument exactly once, as it does.
#define W_NEXT(t) \
    (w[(t) & 15] = rotl(w[((t) - 3) & 15] ^ w[((t) - 8) & 15] ^ w[((t) - 14) & 15] ^ w[(t) & 15], 1))

// Folds one 64-byte block into state. The working copies a..e leave the old chaining words intact
// until the final additions, which need them.
void compress_block(std::uint32_t state[5], const std::uint8_t* block) {
    std::uint32_t w[16];
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    // Steps 0-19: Ch, K = 5a827999.
    STEP1(a, b, c, d, e, W_LOAD(0));
    // Step 0 left the new A in the variable e and the turned B in b, so e now comes first and the
    // other names move one place right. The pattern repeats every five steps, so a step with the
    // wrong argument order gives a wrong digest without any compile error.
    STEP1(e, a, b, c, d, W_LOAD(1));
    STEP1(d, e, a, b, c, W_LOAD(2));
    STEP1(c, d, e, a, b, W_LOAD(3));
    STEP1(b, c, d, e, a, W_LOAD(4));
    STEP1(a, b, c, d, e, W_LOAD(5));
    STEP1(e, a, b, c, d, W_LOAD(6));
    STEP1(d, e, a, b, c, W_LOAD(7));
    STEP1(c, d, e, a, b, W_LOAD(8));
    STEP1(b, c, d, e, a, W_LOAD(9));
    STEP1(a, b, c, d, e, W_LOAD(10));
    STEP1(e, a, b, c, d, W_LOAD(11));
    STEP1(d, e, a, b, c, W_LOAD(12));
    STEP1(c, d, e, a, b, W_LOAD(13));
    STEP1(b, c, d, e, a, W_LOAD(14));
    STEP1(a, b, c, d, e, W_LOAD(15));
    // From here words are computed instead of loaded. The word source changes at step 16 but the
    // function and constant only at step 20, so the last four STEP1 lines already use W_NEXT.
    STEP1(e, a, b, c, d, W_NEXT(16));
    STEP1(d, e, a, b, c, W_NEXT(17));
    STEP1(c, d, e, a, b, W_NEXT(18));
    STEP1(b, c, d, e, a, W_NEXT(19));
    // Steps 20-39: Parity, K = 6ed9eba1.
    STEP2(a, b, c, d, e, W_NEXT(20));
    STEP2(e, a, b, c, d, W_NEXT(21));
    STEP2(d, e, a, b, c, W_NEXT(22));
    STEP2(c, d, e, a, b, W_NEXT(23));
    STEP2(b, c, d, e, a, W_NEXT(24));
    STEP2(a, b, c, d, e, W_NEXT(25));
    STEP2(e, a, b, c, d, W_NEXT(26));
    STEP2(d, e, a, b, c, W_NEXT(27));
    STEP2(c, d, e, a, b, W_NEXT(28));
    STEP2(b, c, d, e, a, W_NEXT(29));
    STEP2(a, b, c, d, e, W_NEXT(30));
    STEP2(e, a, b, c, d, W_NEXT(31));
    STEP2(d, e, a, b, c, W_NEXT(32));
    STEP2(c, d, e, a, b, W_NEXT(33));
    STEP2(b, c, d, e, a, W_NEXT(34));
    STEP2(a, b, c, d, e, W_NEXT(35));
    STEP2(e, a, b, c, d, W_NEXT(36));
    STEP2(d, e, a, b, c, W_NEXT(37));
    STEP2(c, d, e, a, b, W_NEXT(38));
    STEP2(b, c, d, e, a, W_NEXT(39));
    // Steps 40-59: Maj, K = 8f1bbcdc.
    STEP3(a, b, c, d, e, W_NEXT(40));
    STEP3(e, a, b, c, d, W_NEXT(41));
    STEP3(d, e, a, b, c, W_NEXT(42));
    STEP3(c, d, e, a, b, W_NEXT(43));
    STEP3(b, c, d, e, a, W_NEXT(44));
    STEP3(a, b, c, d, e, W_NEXT(45));
    STEP3(e, a, b, c, d, W_NEXT(46));
    STEP3(d, e, a, b, c, W_NEXT(47));
    STEP3(c, d, e, a, b, W_NEXT(48));
    STEP3(b, c, d, e, a, W_NEXT(49));
    STEP3(a, b, c, d, e, W_NEXT(50));
    STEP3(e, a, b, c, d, W_NEXT(51));
    STEP3(d, e, a, b, c, W_NEXT(52));
    STEP3(c, d, e, a, b, W_NEXT(53));
    STEP3(b, c, d, e, a, W_NEXT(54));
    STEP3(a, b, c, d, e, W_NEXT(55));
    STEP3(e, a, b, c, d, W_NEXT(56));
    STEP3(d, e, a, b, c, W_NEXT(57));
    STEP3(c, d, e, a, b, W_NEXT(58));
    STEP3(b, c, d, e, a, W_NEXT(59));
    // Steps 60-79: Parity, K = ca62c1d6.
    STEP4(a, b, c, d, e, W_NEXT(60));
    STEP4(e, a, b, c, d, W_NEXT(61));
    STEP4(d, e, a, b, c, W_NEXT(62));
    STEP4(c, d, e, a, b, W_NEXT(63));
    STEP4(b, c, d, e, a, W_NEXT(64));
    STEP4(a, b, c, d, e, W_NEXT(65));
    STEP4(e, a, b, c, d, W_NEXT(66));
    STEP4(d, e, a, b, c, W_NEXT(67));
    STEP4(c, d, e, a, b, W_NEXT(68));
    STEP4(b, c, d, e, a, W_NEXT(69));
    STEP4(a, b, c, d, e, W_NEXT(70));
    STEP4(e, a, b, c, d, W_NEXT(71));
    STEP4(d, e, a, b, c, W_NEXT(72));
    STEP4(c, d, e, a, b, W_NEXT(73));
    STEP4(b, c, d, e, a, W_NEXT(74));
    STEP4(a, b, c, d, e, W_NEXT(75));
    STEP4(e, a, b, c, d, W_NEXT(76));
    STEP4(d, e, a, b, c, W_NEXT(77));
    STEP4(c, d, e, a, b, W_NEXT(78));
    STEP4(b, c, d, e, a, W_NEXT(79));

    // 80 steps are 16 full turns of the five names, so a..e are back in their own roles and add
    // straight to H0..H4, modulo 2^32. Without this addition the block step could be run backwards
    // from its result.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    wipe_bytes(w, sizeof w);  // the schedule holds the message
}

#undef SHA1_STEP
#undef STEP1
#undef STEP2
#undef STEP3
#undef STEP4
#undef W_LOAD
#undef W_NEXT

// ---- Run-time choice of the compression variant. ----

constexpr Sha1Impl kImpls[] = {
    {"portable", sha1_compress_portable, [] { return true; }},
#if defined(__x86_64__) || defined(__i386__)
    {"shani", sha1_compress_shani, sha1_impl_shani_usable},
#endif
};

using Dispatch = CompressDispatch<kImpls>;

// Supplies the block_buffer templates with what is specific to SHA-1: the context type, the byte
// order and the compression function.
struct Sha1Blocks {
    using Context = Sha1Context;
    static constexpr bool kBigEndian = true;
    // Asks the dispatcher on each call instead of keeping a pointer, so a later change of variant
    // is picked up.
    static Sha1CompressFn compress() { return Dispatch::active(); }
};

}  // namespace

// Blocks are chained in order, each starting from the state the previous one left. n = 0 leaves
// state unchanged; otherwise blocks must point to 64 * n readable bytes.
void sha1_compress_portable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n) {
    for (; n > 0; --n, blocks += 64) compress_block(state, blocks);
}

// These four functions are the outside access to Dispatch, which is local to this file along with
// its table.
std::span<const Sha1Impl> sha1_impls() { return Dispatch::impls(); }
void sha1_impl_select_best() { Dispatch::select_best(); }
const Sha1Impl& sha1_impl_active() { return Dispatch::active_impl(); }
bool sha1_impl_select(const Sha1Impl& impl) { return Dispatch::select(impl); }

// ---- The core operations. ----

void sha1_init(Sha1Context& ctx) {
    // FIPS 180-2 5.3.1.
    static constexpr std::uint32_t iv[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
    // A context has to pass through here before its first update, and again before reuse after
    // sha1_final, which wipes it.
    block_init<Sha1Blocks>(ctx, iv);
}

// Successive calls continue one message, and where it is split does not affect the digest. After
// 70 bytes in total, bit_count_low is 560 and 560 / 8 mod 64 = 6 bytes wait in the buffer.
void sha1_update(Sha1Context& ctx, const void* data, std::size_t length) {
    block_update<Sha1Blocks>(ctx, data, length);
}

// Padding takes one 0x80 byte, zeros and an 8-byte length. Up to 55 waiting bytes therefore finish
// in one block, while 56 or more need a second.
void sha1_final(std::uint8_t out[20], Sha1Context& ctx) { block_final<Sha1Blocks>(out, ctx); }

// FIPS 180-2 Appendix A.1 and A.2.
int sha1_self_test() {
    // The two messages cover both padding cases: 3 bytes fit one block, while 56 bytes plus the
    // marker and length need 65 and spill into a second.
    static constexpr DigestKat<kSha1Size> kats[] = {
        {"abc",
         {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
          0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84, 0x98, 0x3e, 0x44, 0x1c, 0x3b, 0xd2, 0x6e, 0xba, 0xae,
          0x4a, 0xa1, 0xf9, 0x51, 0x29, 0xe5, 0xe5, 0x46, 0x70, 0xf1}},
    };
    // Runs through the public functions, so it checks just the variant active at that moment. To
    // test another one, select it first and run this again.
    return run_digest_kats(kats, sha1_init, sha1_update, sha1_final);
}

}  // namespace quelvor
