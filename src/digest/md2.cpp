// MD2 core (RFC 1319): 16-byte blocks, an 18-round byte permutation and a running checksum.
#include "digest/md2.hpp"

#include <cstring>

#include "err/memory.hpp"

namespace quelvor {

namespace {

// The RFC 1319 substitution: a permutation of 0..255 derived from the digits of pi.
constexpr std::uint8_t kS[256] = {
    41, 46, 67, 201, 162, 216, 124, 1, 61, 54, 84, 161, 236, 240, 6, 19,
    98, 167, 5, 243, 192, 199, 115, 140, 152, 147, 43, 217, 188, 76, 130, 202,
    30, 155, 87, 60, 253, 212, 224, 22, 103, 66, 111, 24, 138, 23, 229, 18,
    190, 78, 196, 214, 218, 158, 222, 73, 160, 251, 245, 142, 187, 47, 238, 122,
    169, 104, 121, 145, 21, 178, 7, 63, 148, 194, 16, 137, 11, 34, 95, 33,
    128, 127, 93, 154, 90, 144, 50, 39, 53, 62, 204, 231, 191, 247, 151, 3,
    255, 25, 48, 179, 72, 165, 181, 209, 215, 94, 146, 42, 172, 86, 170, 198,
    79, 184, 56, 210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4, 241,
    69, 157, 112, 89, 100, 113, 135, 32, 134, 91, 207, 101, 230, 45, 168, 2,
    27, 96, 37, 173, 174, 176, 185, 246, 28, 70, 97, 105, 52, 64, 126, 15,
    85, 71, 163, 35, 221, 81, 175, 58, 195, 92, 249, 206, 186, 197, 234, 38,
    44, 83, 13, 110, 133, 40, 132, 9, 211, 223, 205, 244, 65, 129, 77, 82,
    106, 220, 55, 200, 108, 193, 171, 250, 36, 225, 123, 8, 12, 189, 177, 74,
    120, 136, 149, 139, 227, 99, 232, 109, 233, 203, 213, 254, 59, 0, 29, 57,
    242, 239, 183, 14, 102, 88, 208, 228, 166, 119, 114, 248, 235, 117, 75, 10,
    49, 68, 80, 180, 143, 237, 31, 26, 219, 153, 141, 51, 159, 17, 131, 20,
};

void md2_process(Md2Context& ctx, const std::uint8_t block[16]) {
    // Work array: state, block, state XOR block.
    std::uint8_t x[48];
    for (int j = 0; j < 16; ++j) {
        x[j] = ctx.state[j];
        x[16 + j] = block[j];
        x[32 + j] = static_cast<std::uint8_t>(ctx.state[j] ^ block[j]);
    }
    unsigned t = 0;
    for (unsigned round = 0; round < 18; ++round) {
        for (int j = 0; j < 48; ++j) {
            x[j] ^= kS[t];
            t = x[j];
        }
        t = (t + round) & 0xff;
    }
    std::memcpy(ctx.state, x, 16);

    // The checksum byte is XORed with the substitution, not replaced by it.
    t = ctx.checksum[15];
    for (int j = 0; j < 16; ++j) {
        ctx.checksum[j] ^= kS[block[j] ^ t];
        t = ctx.checksum[j];
    }
    wipe_bytes(x, sizeof x);
}

}  // namespace

void md2_init(Md2Context& ctx) {
    std::memset(ctx.state, 0, sizeof ctx.state);
    std::memset(ctx.checksum, 0, sizeof ctx.checksum);
    ctx.fill = 0;
}

void md2_update(Md2Context& ctx, const void* data, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    const std::size_t k = ctx.fill;
    ctx.fill = static_cast<std::uint32_t>((k + length) & 15);

    if (length >= 16 - k) {
        std::memcpy(ctx.buffer + k, in, 16 - k);
        md2_process(ctx, ctx.buffer);
        std::size_t i = 16 - k;
        for (; i + 16 <= length; i += 16) md2_process(ctx, in + i);
        if (i < length) std::memcpy(ctx.buffer, in + i, length - i);
    } else if (length > 0) {
        std::memcpy(ctx.buffer + k, in, length);
    }
}

void md2_final(std::uint8_t out[16], Md2Context& ctx) {
    // n bytes of value n, 1 <= n <= 16: a full block when nothing is waiting.
    const std::size_t n = 16 - ctx.fill;
    std::uint8_t pad[16];
    std::memset(pad, static_cast<int>(n), sizeof pad);
    md2_update(ctx, pad, n);

    // The checksum as it stands after the padding is the last block.
    std::uint8_t checksum[16];
    std::memcpy(checksum, ctx.checksum, sizeof checksum);
    md2_update(ctx, checksum, sizeof checksum);

    std::memcpy(out, ctx.state, 16);
    wipe_bytes(checksum, sizeof checksum);
    wipe_object(ctx);
}

}  // namespace quelvor
