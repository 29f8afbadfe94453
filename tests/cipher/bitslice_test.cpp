// The pieces of the bitsliced engines against definitions written here: the
// S-box circuit and its inverse on all 256 bytes (in every byte position of
// both word widths), the byte-wise S-box of the key schedules, InvMixColumns
// by arithmetic, and the transposition, which is its own inverse.
#include <gtest/gtest.h>

#include <cstring>

#include "cipher/bitslice.hpp"
#include "support/gf256.hpp"

namespace {

using namespace quelvor;
namespace bs = quelvor::bitslice;

using qvtest::aes_sbox;
using qvtest::gf_mul;

TEST(Bitslice, SboxCircuitAndItsInverseOnEveryByteInEveryPlace) {
    std::uint8_t s[256];
    for (int x = 0; x < 256; ++x) s[x] = aes_sbox(static_cast<std::uint8_t>(x));
    // 64-bit words: four groups of 64 bytes under 64 shifts, so that every
    // value passes through every byte position once.
    for (int shift = 0; shift < 64; ++shift) {
        for (int group = 0; group < 4; ++group) {
            std::uint8_t in[64], out[64];
            for (int i = 0; i < 64; ++i) in[i] = static_cast<std::uint8_t>(group * 64 + i + shift);
            bs::Planes q;
            bs::to_planes(q, in);
            bs::sub_bytes(q);
            bs::from_planes(out, q);
            for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], s[in[i]]) << "S(" << int(in[i]) << ") at byte " << i;
            bs::to_planes(q, out);
            bs::inv_sub_bytes(q);
            bs::from_planes(out, q);
            EXPECT_EQ(0, std::memcmp(out, in, 64)) << "the inverse, group " << group;
        }
    }
    // Two-wide words: both halves, with different bytes in each.
    std::uint8_t in[128], out[128];
    for (int i = 0; i < 128; ++i) in[i] = static_cast<std::uint8_t>(i * 2 + (i >= 64));
    bs::PlanesOf<bs::Word2> q2;
    bs::to_planes(q2, in);
    bs::sub_bytes(q2);
    bs::from_planes(out, q2);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(out[i], s[in[i]]) << "two-wide, byte " << i;
    bs::to_planes(q2, out);
    bs::inv_sub_bytes(q2);
    bs::from_planes(out, q2);
    EXPECT_EQ(0, std::memcmp(out, in, 128));
    // The key schedules' S-box on the four bytes of a word.
    for (int x = 0; x < 256; x += 4) {
        const std::uint32_t w = static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(x + 1) << 8 |
                                static_cast<std::uint32_t>(x + 2) << 16 | static_cast<std::uint32_t>(x + 3) << 24;
        const std::uint32_t want = std::uint32_t{s[x]} | std::uint32_t{s[x + 1]} << 8 | std::uint32_t{s[x + 2]} << 16 |
                                   std::uint32_t{s[x + 3]} << 24;
        EXPECT_EQ(bs::sub_word(w), want) << x;
    }
}

TEST(Bitslice, InvMixColumnByArithmeticIsTheMatrix) {
    const std::uint32_t columns[] = {0x00000000, 0x00000001, 0x80000000, 0x01020304, 0xDB135345, 0xFFFFFFFF, 0x8E4DA1BC};
    for (const std::uint32_t c : columns) {
        std::uint8_t a[4];
        for (int r = 0; r < 4; ++r) a[r] = static_cast<std::uint8_t>(c >> (8 * r));
        std::uint32_t want = 0;
        for (int r = 0; r < 4; ++r) {
            const std::uint8_t b = static_cast<std::uint8_t>(gf_mul(14, a[r]) ^ gf_mul(11, a[(r + 1) % 4]) ^
                                                             gf_mul(13, a[(r + 2) % 4]) ^ gf_mul(9, a[(r + 3) % 4]));
            want |= std::uint32_t{b} << (8 * r);
        }
        EXPECT_EQ(bs::inv_mix_column(c), want) << std::hex << c;
    }
}

TEST(Bitslice, TranspositionPutsByteBitsInPlanesAndUndoesItself) {
    std::uint8_t in[64], out[64];
    for (int i = 0; i < 64; ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 11);
    bs::Planes q;
    bs::to_planes(q, in);
    for (int p = 0; p < 64; ++p)
        for (int bit = 0; bit < 8; ++bit)
            ASSERT_EQ((q[bit] >> p) & 1, static_cast<std::uint64_t>((in[bs::byte_for_bit(p)] >> bit) & 1))
                << "plane " << bit << ", bit " << p;
    bs::from_planes(out, q);
    EXPECT_EQ(0, std::memcmp(out, in, 64));
}

}  // namespace
