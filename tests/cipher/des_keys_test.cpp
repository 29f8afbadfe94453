// The DES key rules: odd parity and the weak and semi-weak keys.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "cipher/des_keys.hpp"
#include "support/vec_file.hpp"

namespace {

using qvtest::from_hex;

TEST(DesKeys, OddParityCountsTheUpperSevenBits) {
    struct Case {
        std::uint8_t in, out;
    } const cases[] = {{0x00, 0x01}, {0x01, 0x01}, {0xFF, 0xFE}, {0xFE, 0xFE}, {0x02, 0x02},
                       {0x03, 0x02}, {0x1E, 0x1F}, {0xE1, 0xE0}, {0x80, 0x80}, {0x7F, 0x7F}};
    for (const Case& c : cases) {
        std::uint8_t b = c.in;
        quelvor::des_key_set_odd_parity(&b, 1);
        EXPECT_EQ(b, c.out) << std::hex << int(c.in);
    }
    // Every byte of any value comes out with an odd number of one bits.
    for (int v = 0; v < 256; ++v) {
        std::uint8_t b = static_cast<std::uint8_t>(v);
        quelvor::des_key_set_odd_parity(&b, 1);
        EXPECT_EQ(std::popcount(static_cast<unsigned>(b)) % 2, 1) << v;
        EXPECT_EQ(b & 0xFE, v & 0xFE) << v;
    }
}

TEST(DesKeys, TableKeysAreWeakAndInOddParity) {
    for (const auto& key : quelvor::kDesWeakKeys) {
        EXPECT_TRUE(quelvor::des_key_is_weak(key));
        for (std::uint8_t b : key) EXPECT_EQ(std::popcount(static_cast<unsigned>(b)) % 2, 1);
    }
}

TEST(DesKeys, WeakKeyCheckForcesParityFirst) {
    struct Case {
        const char* key;
        bool weak;
    } const cases[] = {
        {"0101010101010101", true},   // weak
        {"0001010101010101", true},   // parity bit of the first byte wrong
        {"FEFEFEFEFEFEFEFF", true},   // parity bit of the last byte wrong
        {"E001E001F101F101", true},   // semi-weak
        {"1F1F1F1F0F0F0F0F", true},   // semi-weak, parity bits wrong
        {"0123456789ABCDEF", false},  // an ordinary key
        {"0101010101010103", false},  // differs in a key bit
        {"FEFEFEFEFEFEFEFC", false},
    };
    for (const Case& c : cases) {
        const auto k = from_hex(c.key);
        const auto before = k;
        EXPECT_EQ(quelvor::des_key_is_weak(k.data()), c.weak) << c.key;
        EXPECT_EQ(k, before) << "the checked key itself is not changed";
    }
}

}  // namespace
