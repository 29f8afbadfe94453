// MD5 core: RFC 1321 compression written out step by step, little-endian words.
#include "digest/md5.hpp"

#include <cstring>

#include "digest/digest_kat.hpp"
#include "digest/sum_order.hpp"
#include "err/memory.hpp"

namespace quelvor {

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One step: a := b + ((a + f(b, c, d) + word + constant) <<< s). a, the word
// and the constant are known long before b, which the step before has just
// made, so they are added first and the part of f that needs b comes last:
// in G only b & d depends on b (the two halves of the choice are disjoint, so
// they add), in H only the last exclusive or.
#define FF(a, b, c, d, w, s, t) a = b + rotl(settled(a + ((w) + (t))) + (d ^ (b & (c ^ d))), s)
#define GG(a, b, c, d, w, s, t) a = b + rotl(settled(settled(a + ((w) + (t))) + (c & ~d)) + (b & d), s)
#define HH(a, b, c, d, w, s, t) a = b + rotl(settled(a + ((w) + (t))) + (b ^ settled(c ^ d)), s)
#define II(a, b, c, d, w, s, t) a = b + rotl(settled(a + ((w) + (t))) + (c ^ (b | ~d)), s)

inline std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

inline void store_le32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void md5_compress(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1
    FF(a, b, c, d, x[ 0],  7, 0xd76aa478);
    FF(d, a, b, c, x[ 1], 12, 0xe8c7b756);
    FF(c, d, a, b, x[ 2], 17, 0x242070db);
    FF(b, c, d, a, x[ 3], 22, 0xc1bdceee);
    FF(a, b, c, d, x[ 4],  7, 0xf57c0faf);
    FF(d, a, b, c, x[ 5], 12, 0x4787c62a);
    FF(c, d, a, b, x[ 6], 17, 0xa8304613);
    FF(b, c, d, a, x[ 7], 22, 0xfd469501);
    FF(a, b, c, d, x[ 8],  7, 0x698098d8);
    FF(d, a, b, c, x[ 9], 12, 0x8b44f7af);
    FF(c, d, a, b, x[10], 17, 0xffff5bb1);
    FF(b, c, d, a, x[11], 22, 0x895cd7be);
    FF(a, b, c, d, x[12],  7, 0x6b901122);
    FF(d, a, b, c, x[13], 12, 0xfd987193);
    FF(c, d, a, b, x[14], 17, 0xa679438e);
    FF(b, c, d, a, x[15], 22, 0x49b40821);
    // Round 2
    GG(a, b, c, d, x[ 1],  5, 0xf61e2562);
    GG(d, a, b, c, x[ 6],  9, 0xc040b340);
    GG(c, d, a, b, x[11], 14, 0x265e5a51);
    GG(b, c, d, a, x[ 0], 20, 0xe9b6c7aa);
    GG(a, b, c, d, x[ 5],  5, 0xd62f105d);
    GG(d, a, b, c, x[10],  9, 0x02441453);
    GG(c, d, a, b, x[15], 14, 0xd8a1e681);
    GG(b, c, d, a, x[ 4], 20, 0xe7d3fbc8);
    GG(a, b, c, d, x[ 9],  5, 0x21e1cde6);
    GG(d, a, b, c, x[14],  9, 0xc33707d6);
    GG(c, d, a, b, x[ 3], 14, 0xf4d50d87);
    GG(b, c, d, a, x[ 8], 20, 0x455a14ed);
    GG(a, b, c, d, x[13],  5, 0xa9e3e905);
    GG(d, a, b, c, x[ 2],  9, 0xfcefa3f8);
    GG(c, d, a, b, x[ 7], 14, 0x676f02d9);
    GG(b, c, d, a, x[12], 20, 0x8d2a4c8a);
    // Round 3
    HH(a, b, c, d, x[ 5],  4, 0xfffa3942);
    HH(d, a, b, c, x[ 8], 11, 0x8771f681);
    HH(c, d, a, b, x[11], 16, 0x6d9d6122);
    HH(b, c, d, a, x[14], 23, 0xfde5380c);
    HH(a, b, c, d, x[ 1],  4, 0xa4beea44);
    HH(d, a, b, c, x[ 4], 11, 0x4bdecfa9);
    HH(c, d, a, b, x[ 7], 16, 0xf6bb4b60);
    HH(b, c, d, a, x[10], 23, 0xbebfbc70);
    HH(a, b, c, d, x[13],  4, 0x289b7ec6);
    HH(d, a, b, c, x[ 0], 11, 0xeaa127fa);
    HH(c, d, a, b, x[ 3], 16, 0xd4ef3085);
    HH(b, c, d, a, x[ 6], 23, 0x04881d05);
    HH(a, b, c, d, x[ 9],  4, 0xd9d4d039);
    HH(d, a, b, c, x[12], 11, 0xe6db99e5);
    HH(c, d, a, b, x[15], 16, 0x1fa27cf8);
    HH(b, c, d, a, x[ 2], 23, 0xc4ac5665);
    // Round 4
    II(a, b, c, d, x[ 0],  6, 0xf4292244);
    II(d, a, b, c, x[ 7], 10, 0x432aff97);
    II(c, d, a, b, x[14], 15, 0xab9423a7);
    II(b, c, d, a, x[ 5], 21, 0xfc93a039);
    II(a, b, c, d, x[12],  6, 0x655b59c3);
    II(d, a, b, c, x[ 3], 10, 0x8f0ccc92);
    II(c, d, a, b, x[10], 15, 0xffeff47d);
    II(b, c, d, a, x[ 1], 21, 0x85845dd1);
    II(a, b, c, d, x[ 8],  6, 0x6fa87e4f);
    II(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    II(c, d, a, b, x[ 6], 15, 0xa3014314);
    II(b, c, d, a, x[13], 21, 0x4e0811a1);
    II(a, b, c, d, x[ 4],  6, 0xf7537e82);
    II(d, a, b, c, x[11], 10, 0xbd3af235);
    II(c, d, a, b, x[ 2], 15, 0x2ad7d2bb);
    II(b, c, d, a, x[ 9], 21, 0xeb86d391);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    wipe_bytes(x, sizeof x);  // the message words may be key material (HMAC)
}

#undef FF
#undef GG
#undef HH
#undef II

// 0x80 then zeros; the final absorbs a prefix of it as padding.
constexpr std::uint8_t kPadding[64] = {0x80};

}  // namespace

void md5_init(Md5Context& ctx) {
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
    ctx.bit_count_low = 0;
    ctx.bit_count_high = 0;
}

void md5_update(Md5Context& ctx, const void* data, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    const std::size_t k = (ctx.bit_count_low >> 3) & 63;

    const auto bits = static_cast<std::uint32_t>(length << 3);
    ctx.bit_count_low += bits;
    if (ctx.bit_count_low < bits) ++ctx.bit_count_high;
    ctx.bit_count_high += static_cast<std::uint32_t>(length >> 29);

    if (length >= 64 - k) {
        std::memcpy(ctx.buffer + k, in, 64 - k);
        md5_compress(ctx.state, ctx.buffer);
        // Whole blocks go straight from the caller's data.
        std::size_t i = 64 - k;
        for (; i + 64 <= length; i += 64) md5_compress(ctx.state, in + i);
        if (i < length) std::memcpy(ctx.buffer, in + i, length - i);
    } else if (length > 0) {
        std::memcpy(ctx.buffer + k, in, length);
    }
}

void md5_final(std::uint8_t out[16], Md5Context& ctx) {
    // The count is taken before padding, which changes it.
    std::uint8_t bits[8];
    store_le32(bits, ctx.bit_count_low);
    store_le32(bits + 4, ctx.bit_count_high);

    const std::size_t k = (ctx.bit_count_low >> 3) & 63;
    md5_update(ctx, kPadding, k < 56 ? 56 - k : 120 - k);
    md5_update(ctx, bits, 8);

    for (int i = 0; i < 4; ++i) store_le32(out + 4 * i, ctx.state[i]);
    wipe_object(ctx);
}

// RFC 1321, appendix A.5.
int md5_self_test() {
    static constexpr DigestKat<kMd5Size> kats[] = {
        {"abc",
         {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         {0xd1, 0x74, 0xab, 0x98, 0xd2, 0x77, 0xd9, 0xf5, 0xa5, 0x61, 0x1c, 0x2c, 0x9f, 0x41, 0x9d, 0x9f}},
    };
    return run_digest_kats(kats, md5_init, md5_update, md5_final);
}

}  // namespace quelvor
