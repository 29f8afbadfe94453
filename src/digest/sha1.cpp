// SHA-1 core (FIPS 180-2): init/update/final, the portable compression with its
// 80 steps written out, the run-time choice of the compression variant and the
// known-answer test.
#include "digest/sha1.hpp"

#include <atomic>
#include <cstring>

#include "err/memory.hpp"

namespace quelvor {

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t load_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

inline void store_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// The step functions of FIPS 180-2 4.1.1.
constexpr std::uint32_t f_ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
constexpr std::uint32_t f_parity(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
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
#define STEP2(a, b, c, d, e, wt) SHA1_STEP(f_parity, 0x6ed9eba1u, a, b, c, d, e, wt)
#define STEP3(a, b, c, d, e, wt) SHA1_STEP(f_maj, 0x8f1bbcdcu, a, b, c, d, e, wt)
#define STEP4(a, b, c, d, e, wt) SHA1_STEP(f_parity, 0xca62c1d6u, a, b, c, d, e, wt)

// The schedule lives in a ring of 16 words: W[t] for t >= 16 replaces W[t-16].
#define W_LOAD(t) (w[t] = load_be32(block + 4 * (t)))
#define W_NEXT(t) \
    (w[(t) & 15] = rotl(w[((t) - 3) & 15] ^ w[((t) - 8) & 15] ^ w[((t) - 14) & 15] ^ w[(t) & 15], 1))

void compress_block(std::uint32_t state[5], const std::uint8_t* block) {
    std::uint32_t w[16];
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    // Steps 0-19: Ch, K = 5a827999.
    STEP1(a, b, c, d, e, W_LOAD(0));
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

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef SHA1_STEP
#undef STEP1
#undef STEP2
#undef STEP3
#undef STEP4
#undef W_LOAD
#undef W_NEXT

// ---- Run-time choice of the compression variant. ----

void compress_resolve(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n);

// The one dispatch point. It starts at the resolver, so the first compression
// (normally the power-up self-test) settles the variant, whatever the order in
// which the library's static initialisers run, and the known-answer test checks
// the code that will run from then on.
std::atomic<Sha1CompressFn> sha1_compress_blocks{compress_resolve};

constexpr Sha1Impl kImpls[] = {
    {"portable", sha1_compress_portable, [] { return true; }},
#if defined(__x86_64__) || defined(__i386__)
    {"shani", sha1_compress_shani, sha1_impl_shani_usable},
#endif
};

void compress_resolve(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n) {
    sha1_impl_select_best();
    sha1_compress_blocks.load(std::memory_order_relaxed)(state, blocks, n);
}

Sha1CompressFn active_compress() { return sha1_compress_blocks.load(std::memory_order_relaxed); }

}  // namespace

void sha1_compress_portable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n) {
    for (; n > 0; --n, blocks += 64) compress_block(state, blocks);
}

std::span<const Sha1Impl> sha1_impls() { return kImpls; }

void sha1_impl_select_best() {
    // Later entries are faster: the last usable one wins.
    for (std::size_t i = std::size(kImpls); i-- > 0;) {
        if (kImpls[i].usable()) {
            sha1_compress_blocks.store(kImpls[i].compress, std::memory_order_relaxed);
            return;
        }
    }
}

const Sha1Impl& sha1_impl_active() {
    if (active_compress() == compress_resolve) sha1_impl_select_best();
    const Sha1CompressFn fn = active_compress();
    for (const Sha1Impl& impl : kImpls)
        if (impl.compress == fn) return impl;
    return kImpls[0];  // not reached: only table entries are ever stored
}

bool sha1_impl_select(const Sha1Impl& impl) {
    if (!impl.usable()) return false;
    sha1_compress_blocks.store(impl.compress, std::memory_order_relaxed);
    return true;
}

// ---- The core operations. ----

void sha1_init(Sha1Context& ctx) {
    ctx.state[0] = 0x67452301u;
    ctx.state[1] = 0xefcdab89u;
    ctx.state[2] = 0x98badcfeu;
    ctx.state[3] = 0x10325476u;
    ctx.state[4] = 0xc3d2e1f0u;
    ctx.bit_count_low = 0;
    ctx.bit_count_high = 0;
}

void sha1_update(Sha1Context& ctx, const void* data, std::size_t length) {
    const std::size_t k = (ctx.bit_count_low >> 3) & 63;  // bytes waiting
    const std::uint32_t low = ctx.bit_count_low;
    ctx.bit_count_low = low + static_cast<std::uint32_t>(length << 3);
    if (ctx.bit_count_low < low) ++ctx.bit_count_high;
    ctx.bit_count_high += static_cast<std::uint32_t>(length >> 29);
    if (length == 0) return;  // data may be null then

    const auto* p = static_cast<const std::uint8_t*>(data);
    const Sha1CompressFn compress = active_compress();
    if (k > 0) {
        if (length < 64 - k) {
            std::memcpy(ctx.buffer + k, p, length);
            return;
        }
        std::memcpy(ctx.buffer + k, p, 64 - k);
        compress(ctx.state, ctx.buffer, 1);
        p += 64 - k;
        length -= 64 - k;
    }
    if (const std::size_t blocks = length / 64; blocks > 0) {
        // Whole blocks are compressed straight from the input. The Part copies
        // each into the buffer first; copying only the last one leaves the
        // context byte for byte as that loop would.
        compress(ctx.state, p, blocks);
        std::memcpy(ctx.buffer, p + 64 * (blocks - 1), 64);
        p += 64 * blocks;
        length -= 64 * blocks;
    }
    std::memcpy(ctx.buffer, p, length);
}

void sha1_final(std::uint8_t out[20], Sha1Context& ctx) {
    const Sha1CompressFn compress = active_compress();
    const std::size_t k = (ctx.bit_count_low >> 3) & 63;
    ctx.buffer[k] = 0x80;
    if (k > 55) {
        std::memset(ctx.buffer + k + 1, 0, 63 - k);
        compress(ctx.state, ctx.buffer, 1);
        std::memset(ctx.buffer, 0, 56);
    } else {
        std::memset(ctx.buffer + k + 1, 0, 55 - k);
    }
    store_be32(ctx.buffer + 56, ctx.bit_count_high);
    store_be32(ctx.buffer + 60, ctx.bit_count_low);
    compress(ctx.state, ctx.buffer, 1);
    for (int i = 0; i < 5; ++i) store_be32(out + 4 * i, ctx.state[i]);
    wipe_object(ctx);
}

// FIPS 180-2 Appendix A.1 and A.2.
int sha1_self_test() {
    struct Kat {
        const char* message;
        std::uint8_t digest[20];
    };
    static constexpr Kat kats[] = {
        {"abc",
         {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
          0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84, 0x98, 0x3e, 0x44, 0x1c, 0x3b, 0xd2, 0x6e, 0xba, 0xae,
          0x4a, 0xa1, 0xf9, 0x51, 0x29, 0xe5, 0xe5, 0x46, 0x70, 0xf1}},
    };
    int failed = 0;
    for (const Kat& kat : kats) {
        Sha1Context ctx;
        std::uint8_t out[20];
        sha1_init(ctx);
        sha1_update(ctx, kat.message, std::strlen(kat.message));
        sha1_final(out, ctx);
        failed |= std::memcmp(out, kat.digest, sizeof out) != 0;
    }
    return failed;
}

}  // namespace quelvor
