// RIPEMD-160 core: two parallel lines of five 16-step rounds, written out step by step;
// words are little-endian.
#include "digest/rmd160.hpp"

#include "digest/block_buffer.hpp"
#include "digest/sum_order.hpp"
#include "err/memory.hpp"

namespace quelvor {

namespace {

// n must lie in 1..31, because n = 0 would shift right by 32, which is undefined for a 32-bit
// type. The steps use shifts of 5 to 15 and the fixed 10. For example, rotl(0x80000001, 1) is 3.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One step: a := ((a + f(b, c, d) + word + constant) <<< s) + e, c := c <<< 10.
// The callers rotate the names (a, b, c, d, e) -> (e, a, b, c, d) instead of
// moving the values. b is the value the step before has just made; a, the word
// and the constant are known long before, so they are added first and the part
// of f that needs b comes last (in f4 the two halves of the choice are
// disjoint, so the one without b is added early).
#define RSTEP(a, e, c, s, sum)   \
    do {                         \
        a = rotl(sum, s) + e;    \
        c = rotl(c, 10);         \
    } while (0)
// Bitwise parity of b, c and d. In all five macros the result lands in a, and c is rotated only
// after sum has been evaluated with the old c. The left line uses R1 up to R5 over its five
// rounds, the right line R5 down to R1.
#define R1(a, b, c, d, e, w, s, k) RSTEP(a, e, c, s, settled(a + ((w) + (k))) + (b ^ settled(c ^ d)))
// Selects c where a bit of b is 1 and d where it is 0. For single bits b = 1, c = 0, d = 1 this
// gives 1 ^ (1 & 1) = 0, which is c.
#define R2(a, b, c, d, e, w, s, k) RSTEP(a, e, c, s, settled(a + ((w) + (k))) + (d ^ (b & (c ^ d))))
#define R3(a, b, c, d, e, w, s, k) RSTEP(a, e, c, s, settled(a + ((w) + (k))) + ((b | ~c) ^ d))
// Selects b where a bit of d is 1 and c where it is 0. In the low byte, b = 0xab, c = 0xcd and d =
// 0xf0 give 0x0d + 0xa0 = 0xad; no bit is set in both halves, so the addition never carries and
// equals an OR.
#define R4(a, b, c, d, e, w, s, k) RSTEP(a, e, c, s, settled(settled(a + ((w) + (k))) + (c & ~d)) + (b & d))
// The function of R3 with the roles moved round: d is the inverted input and b the one XORed in,
// so c | ~d does not have to wait for b.
#define R5(a, b, c, d, e, w, s, k) RSTEP(a, e, c, s, settled(a + ((w) + (k))) + (b ^ (c | ~d)))

// Bytes 01 02 03 04 load as 0x04030201 on any host and at any alignment. Each byte is widened to
// 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or more would not fit
// after << 24.
inline std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

void rmd160_compress(std::uint32_t state[5], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);

    // The lines work on copies, since the old state is still needed for the final additions. Both
    // start from the same five values and do not meet until then.
    std::uint32_t al = state[0], bl = state[1], cl = state[2], dl = state[3], el = state[4];
    std::uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;

    // Round 1: left line, right line, step by step (the lines are independent,
    // and interleaving them lets the processor run both at once)
    R1(al, bl, cl, dl, el, x[ 0], 11, 0x00000000);
    // The right line takes its first-round words in steps of 9 modulo 16, starting at 5: 5, 14, 7,
    // 0, 9 and so on. In every round each line uses each of the 16 words exactly once.
    R5(ar, br, cr, dr, er, x[ 5],  8, 0x50a28be6);
    // The names have moved on by one: el now takes the part of a, and al, just computed, is passed
    // as b. A step with its names out of turn still compiles but gives a wrong digest.
    R1(el, al, bl, cl, dl, x[ 1], 14, 0x00000000);
    R5(er, ar, br, cr, dr, x[14],  9, 0x50a28be6);
    R1(dl, el, al, bl, cl, x[ 2], 15, 0x00000000);
    R5(dr, er, ar, br, cr, x[ 7],  9, 0x50a28be6);
    R1(cl, dl, el, al, bl, x[ 3], 12, 0x00000000);
    R5(cr, dr, er, ar, br, x[ 0], 11, 0x50a28be6);
    R1(bl, cl, dl, el, al, x[ 4],  5, 0x00000000);
    R5(br, cr, dr, er, ar, x[ 9], 13, 0x50a28be6);
    R1(al, bl, cl, dl, el, x[ 5],  8, 0x00000000);
    // Within one round a message word has the same shift on both lines, which helps when checking
    // the table: word 5 is rotated by 8 just above on the left, and also by 8 in the first step on
    // the right.
    R5(ar, br, cr, dr, er, x[ 2], 15, 0x50a28be6);
    R1(el, al, bl, cl, dl, x[ 6],  7, 0x00000000);
    R5(er, ar, br, cr, dr, x[11], 15, 0x50a28be6);
    R1(dl, el, al, bl, cl, x[ 7],  9, 0x00000000);
    R5(dr, er, ar, br, cr, x[ 4],  5, 0x50a28be6);
    R1(cl, dl, el, al, bl, x[ 8], 11, 0x00000000);
    R5(cr, dr, er, ar, br, x[13],  7, 0x50a28be6);
    R1(bl, cl, dl, el, al, x[ 9], 13, 0x00000000);
    R5(br, cr, dr, er, ar, x[ 6],  7, 0x50a28be6);
    R1(al, bl, cl, dl, el, x[10], 14, 0x00000000);
    R5(ar, br, cr, dr, er, x[15],  8, 0x50a28be6);
    R1(el, al, bl, cl, dl, x[11], 15, 0x00000000);
    R5(er, ar, br, cr, dr, x[ 8], 11, 0x50a28be6);
    R1(dl, el, al, bl, cl, x[12],  6, 0x00000000);
    R5(dr, er, ar, br, cr, x[ 1], 14, 0x50a28be6);
    R1(cl, dl, el, al, bl, x[13],  7, 0x00000000);
    R5(cr, dr, er, ar, br, x[10], 14, 0x50a28be6);
    R1(bl, cl, dl, el, al, x[14],  9, 0x00000000);
    R5(br, cr, dr, er, ar, x[ 3], 12, 0x50a28be6);
    R1(al, bl, cl, dl, el, x[15],  8, 0x00000000);
    R5(ar, br, cr, dr, er, x[12],  6, 0x50a28be6);
    // Round 2
    R2(el, al, bl, cl, dl, x[ 7],  7, 0x5a827999);
    // Sixteen steps are three full turns of the five names plus one, so each round starts one name
    // further on: al in round 1, el here, then dl, cl and bl.
    R4(er, ar, br, cr, dr, x[ 6],  9, 0x5c4dd124);
    // From here on, each round's word order is the previous round's sent through one fixed table,
    // which is the left order of this round: 0 becomes 7, 1 becomes 4, 2 becomes 13. On the right,
    // the opening 5, 14, 7 of round 1 thus becomes 6, 11, 3.
    R2(dl, el, al, bl, cl, x[ 4],  6, 0x5a827999);
    R4(dr, er, ar, br, cr, x[11], 13, 0x5c4dd124);
    R2(cl, dl, el, al, bl, x[13],  8, 0x5a827999);
    R4(cr, dr, er, ar, br, x[ 3], 15, 0x5c4dd124);
    R2(bl, cl, dl, el, al, x[ 1], 13, 0x5a827999);
    R4(br, cr, dr, er, ar, x[ 7],  7, 0x5c4dd124);
    R2(al, bl, cl, dl, el, x[10], 11, 0x5a827999);
    R4(ar, br, cr, dr, er, x[ 0], 12, 0x5c4dd124);
    R2(el, al, bl, cl, dl, x[ 6],  9, 0x5a827999);
    R4(er, ar, br, cr, dr, x[13],  8, 0x5c4dd124);
    R2(dl, el, al, bl, cl, x[15],  7, 0x5a827999);
    R4(dr, er, ar, br, cr, x[ 5],  9, 0x5c4dd124);
    R2(cl, dl, el, al, bl, x[ 3], 15, 0x5a827999);
    R4(cr, dr, er, ar, br, x[10], 11, 0x5c4dd124);
    R2(bl, cl, dl, el, al, x[12],  7, 0x5a827999);
    R4(br, cr, dr, er, ar, x[14],  7, 0x5c4dd124);
    R2(al, bl, cl, dl, el, x[ 0], 12, 0x5a827999);
    R4(ar, br, cr, dr, er, x[15],  7, 0x5c4dd124);
    R2(el, al, bl, cl, dl, x[ 9], 15, 0x5a827999);
    R4(er, ar, br, cr, dr, x[ 8], 12, 0x5c4dd124);
    R2(dl, el, al, bl, cl, x[ 5],  9, 0x5a827999);
    R4(dr, er, ar, br, cr, x[12],  7, 0x5c4dd124);
    R2(cl, dl, el, al, bl, x[ 2], 11, 0x5a827999);
    R4(cr, dr, er, ar, br, x[ 4],  6, 0x5c4dd124);
    R2(bl, cl, dl, el, al, x[14],  7, 0x5a827999);
    R4(br, cr, dr, er, ar, x[ 9], 15, 0x5c4dd124);
    R2(al, bl, cl, dl, el, x[11], 13, 0x5a827999);
    R4(ar, br, cr, dr, er, x[ 1], 13, 0x5c4dd124);
    R2(el, al, bl, cl, dl, x[ 8], 12, 0x5a827999);
    R4(er, ar, br, cr, dr, x[ 2], 11, 0x5c4dd124);
    // Round 3
    R3(dl, el, al, bl, cl, x[ 3], 11, 0x6ed9eba1);
    // The middle round is the one where both lines use the same function; they still differ in
    // word order and constant.
    R3(dr, er, ar, br, cr, x[15],  9, 0x6d703ef3);
    R3(cl, dl, el, al, bl, x[10], 13, 0x6ed9eba1);
    R3(cr, dr, er, ar, br, x[ 5],  7, 0x6d703ef3);
    R3(bl, cl, dl, el, al, x[14],  6, 0x6ed9eba1);
    R3(br, cr, dr, er, ar, x[ 1], 15, 0x6d703ef3);
    R3(al, bl, cl, dl, el, x[ 4],  7, 0x6ed9eba1);
    R3(ar, br, cr, dr, er, x[ 3], 11, 0x6d703ef3);
    R3(el, al, bl, cl, dl, x[ 9], 14, 0x6ed9eba1);
    R3(er, ar, br, cr, dr, x[ 7],  8, 0x6d703ef3);
    R3(dl, el, al, bl, cl, x[15],  9, 0x6ed9eba1);
    R3(dr, er, ar, br, cr, x[14],  6, 0x6d703ef3);
    R3(cl, dl, el, al, bl, x[ 8], 13, 0x6ed9eba1);
    R3(cr, dr, er, ar, br, x[ 6],  6, 0x6d703ef3);
    R3(bl, cl, dl, el, al, x[ 1], 15, 0x6ed9eba1);
    R3(br, cr, dr, er, ar, x[ 9], 14, 0x6d703ef3);
    R3(al, bl, cl, dl, el, x[ 2], 14, 0x6ed9eba1);
    R3(ar, br, cr, dr, er, x[11], 12, 0x6d703ef3);
    R3(el, al, bl, cl, dl, x[ 7],  8, 0x6ed9eba1);
    R3(er, ar, br, cr, dr, x[ 8], 13, 0x6d703ef3);
    R3(dl, el, al, bl, cl, x[ 0], 13, 0x6ed9eba1);
    R3(dr, er, ar, br, cr, x[12],  5, 0x6d703ef3);
    R3(cl, dl, el, al, bl, x[ 6],  6, 0x6ed9eba1);
    R3(cr, dr, er, ar, br, x[ 2], 14, 0x6d703ef3);
    R3(bl, cl, dl, el, al, x[13],  5, 0x6ed9eba1);
    R3(br, cr, dr, er, ar, x[10], 13, 0x6d703ef3);
    R3(al, bl, cl, dl, el, x[11], 12, 0x6ed9eba1);
    R3(ar, br, cr, dr, er, x[ 0], 13, 0x6d703ef3);
    R3(el, al, bl, cl, dl, x[ 5],  7, 0x6ed9eba1);
    R3(er, ar, br, cr, dr, x[ 4],  7, 0x6d703ef3);
    R3(dl, el, al, bl, cl, x[12],  5, 0x6ed9eba1);
    R3(dr, er, ar, br, cr, x[13],  5, 0x6d703ef3);
    // Round 4
    R4(cl, dl, el, al, bl, x[ 1], 11, 0x8f1bbcdc);
    // Rounds 4 and 5 mirror rounds 2 and 1: the functions change sides, and the constants are new
    // except for the zero that goes with R1.
    R2(cr, dr, er, ar, br, x[ 8], 15, 0x7a6d76e9);
    R4(bl, cl, dl, el, al, x[ 9], 12, 0x8f1bbcdc);
    R2(br, cr, dr, er, ar, x[ 6],  5, 0x7a6d76e9);
    R4(al, bl, cl, dl, el, x[11], 14, 0x8f1bbcdc);
    R2(ar, br, cr, dr, er, x[ 4],  8, 0x7a6d76e9);
    R4(el, al, bl, cl, dl, x[10], 15, 0x8f1bbcdc);
    R2(er, ar, br, cr, dr, x[ 1], 11, 0x7a6d76e9);
    R4(dl, el, al, bl, cl, x[ 0], 14, 0x8f1bbcdc);
    R2(dr, er, ar, br, cr, x[ 3], 14, 0x7a6d76e9);
    R4(cl, dl, el, al, bl, x[ 8], 15, 0x8f1bbcdc);
    R2(cr, dr, er, ar, br, x[11], 14, 0x7a6d76e9);
    R4(bl, cl, dl, el, al, x[12],  9, 0x8f1bbcdc);
    R2(br, cr, dr, er, ar, x[15],  6, 0x7a6d76e9);
    R4(al, bl, cl, dl, el, x[ 4],  8, 0x8f1bbcdc);
    R2(ar, br, cr, dr, er, x[ 0], 14, 0x7a6d76e9);
    R4(el, al, bl, cl, dl, x[13],  9, 0x8f1bbcdc);
    R2(er, ar, br, cr, dr, x[ 5],  6, 0x7a6d76e9);
    R4(dl, el, al, bl, cl, x[ 3], 14, 0x8f1bbcdc);
    R2(dr, er, ar, br, cr, x[12],  9, 0x7a6d76e9);
    R4(cl, dl, el, al, bl, x[ 7],  5, 0x8f1bbcdc);
    R2(cr, dr, er, ar, br, x[ 2], 12, 0x7a6d76e9);
    R4(bl, cl, dl, el, al, x[15],  6, 0x8f1bbcdc);
    R2(br, cr, dr, er, ar, x[13],  9, 0x7a6d76e9);
    R4(al, bl, cl, dl, el, x[14],  8, 0x8f1bbcdc);
    R2(ar, br, cr, dr, er, x[ 9], 12, 0x7a6d76e9);
    R4(el, al, bl, cl, dl, x[ 5],  6, 0x8f1bbcdc);
    R2(er, ar, br, cr, dr, x[ 7],  5, 0x7a6d76e9);
    R4(dl, el, al, bl, cl, x[ 6],  5, 0x8f1bbcdc);
    R2(dr, er, ar, br, cr, x[10], 15, 0x7a6d76e9);
    R4(cl, dl, el, al, bl, x[ 2], 12, 0x8f1bbcdc);
    R2(cr, dr, er, ar, br, x[14],  8, 0x7a6d76e9);
    // Round 5
    R5(bl, cl, dl, el, al, x[ 4],  9, 0xa953fd4e);
    // Now the right line has the zero constant, as the left had in round 1.
    R1(br, cr, dr, er, ar, x[12],  8, 0x00000000);
    R5(al, bl, cl, dl, el, x[ 0], 15, 0xa953fd4e);
    R1(ar, br, cr, dr, er, x[15],  5, 0x00000000);
    R5(el, al, bl, cl, dl, x[ 5],  5, 0xa953fd4e);
    R1(er, ar, br, cr, dr, x[10], 12, 0x00000000);
    R5(dl, el, al, bl, cl, x[ 9], 11, 0xa953fd4e);
    R1(dr, er, ar, br, cr, x[ 4],  9, 0x00000000);
    R5(cl, dl, el, al, bl, x[ 7],  6, 0xa953fd4e);
    R1(cr, dr, er, ar, br, x[ 1], 12, 0x00000000);
    R5(bl, cl, dl, el, al, x[12],  8, 0xa953fd4e);
    R1(br, cr, dr, er, ar, x[ 5],  5, 0x00000000);
    R5(al, bl, cl, dl, el, x[ 2], 13, 0xa953fd4e);
    R1(ar, br, cr, dr, er, x[ 8], 14, 0x00000000);
    R5(el, al, bl, cl, dl, x[10], 12, 0xa953fd4e);
    R1(er, ar, br, cr, dr, x[ 7],  6, 0x00000000);
    R5(dl, el, al, bl, cl, x[14],  5, 0xa953fd4e);
    R1(dr, er, ar, br, cr, x[ 6],  8, 0x00000000);
    R5(cl, dl, el, al, bl, x[ 1], 12, 0xa953fd4e);
    R1(cr, dr, er, ar, br, x[ 2], 13, 0x00000000);
    R5(bl, cl, dl, el, al, x[ 3], 13, 0xa953fd4e);
    R1(br, cr, dr, er, ar, x[13],  6, 0x00000000);
    R5(al, bl, cl, dl, el, x[ 8], 14, 0xa953fd4e);
    R1(ar, br, cr, dr, er, x[14],  5, 0x00000000);
    R5(el, al, bl, cl, dl, x[11], 11, 0xa953fd4e);
    R1(er, ar, br, cr, dr, x[ 0], 15, 0x00000000);
    R5(dl, el, al, bl, cl, x[ 6],  8, 0xa953fd4e);
    R1(dr, er, ar, br, cr, x[ 3], 13, 0x00000000);
    R5(cl, dl, el, al, bl, x[15],  5, 0xa953fd4e);
    R1(cr, dr, er, ar, br, x[ 9], 11, 0x00000000);
    R5(bl, cl, dl, el, al, x[13],  6, 0xa953fd4e);
    R1(br, cr, dr, er, ar, x[11], 11, 0x00000000);
    // Both lines end with the names back at (a, b, c, d, e); combine in the rotated order.
    const std::uint32_t t = state[1] + cl + dr;
    // Each new word is the next old word plus one value from each line, so storing in rising order
    // overwrites only words already used. The exception is state[0], which state[4] still needs;
    // its new value therefore waits in t and is stored last.
    state[1] = state[2] + dl + er;
    state[2] = state[3] + el + ar;
    state[3] = state[4] + al + br;
    state[4] = state[0] + bl + cr;
    state[0] = t;
    // x is a copy of the message block, which can be key material when the digest runs inside an
    // HMAC.
    wipe_bytes(x, sizeof x);
}

#undef R1
#undef R2
#undef R3
#undef R4
#undef R5
#undef RSTEP

// n counts 64-byte blocks, not bytes: n = 3 reads 192 bytes, and n = 0 leaves the state alone and
// reads nothing.
void rmd160_compress_blocks(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n) {
    for (; n > 0; --n, blocks += 64) rmd160_compress(state, blocks);
}

// Ties the shared block-buffer templates to this digest: they get the context type, the byte order
// and the compression function from here, so the three public functions below need no buffering
// code.
struct Rmd160Blocks {
    using Context = Rmd160Context;
    // Has to agree with load_le32: RIPEMD-160 also writes its message length and its digest words
    // least significant byte first.
    static constexpr bool kBigEndian = false;
    static auto compress() { return rmd160_compress_blocks; }
};

}  // namespace

void rmd160_init(Rmd160Context& ctx) {
    // The first four words are the same as in md5_init; the fifth is there because this state has
    // five words.
    static constexpr std::uint32_t iv[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
    block_init<Rmd160Blocks>(ctx, iv);
}

void rmd160_update(Rmd160Context& ctx, const void* data, std::size_t length) {
    block_update<Rmd160Blocks>(ctx, data, length);
}

// The 20 in the parameter is not enforced, since an array parameter is really a pointer; the
// caller must provide room for five 4-byte words.
void rmd160_final(std::uint8_t out[20], Rmd160Context& ctx) { block_final<Rmd160Blocks>(out, ctx); }

}  // namespace quelvor
