// The DES key rules: odd parity and the weak and semi-weak keys.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cipher/des.hpp"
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

// What makes a key weak is what DES does with it: encrypting twice under a
// weak key, or under the two keys of a semi-weak pair, gives the block back.
// So every table key has its partner in the table: itself for the 4 weak
// keys, the other key of its pair for the 12 semi-weak ones.
TEST(DesKeys, TableHoldsTheWeakKeysAndBothKeysOfEverySemiWeakPair) {
    const auto undoes = [](const std::uint8_t* first, const std::uint8_t* second) {
        std::uint32_t k1[32], k2[32];
        quelvor::des_key_schedule(k1, first, true);
        quelvor::des_key_schedule(k2, second, true);
        for (const std::uint32_t seed : {0x01234567u, 0x89ABCDEFu, 0xDEADBEEFu}) {
            std::uint32_t block[2] = {seed, ~seed * 2654435761u};
            const std::uint32_t plain[2] = {block[0], block[1]};
            quelvor::des_block(block, k1);
            quelvor::des_block(block, k2);
            if (block[0] != plain[0] || block[1] != plain[1]) return false;
        }
        return true;
    };
    int weak = 0, semi_weak = 0;
    for (const auto& key : quelvor::kDesWeakKeys) {
        int partners = 0;
        for (const auto& other : quelvor::kDesWeakKeys) {
            if (!undoes(key, other)) continue;
            ++partners;
            (&other == &key ? weak : semi_weak)++;
        }
        char hex[17];
        for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", key[i]);
        EXPECT_EQ(partners, 1) << hex;
    }
    EXPECT_EQ(weak, 4);
    EXPECT_EQ(semi_weak, 12);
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
        {"E01FE01FF10EF10E", true},   // semi-weak, the partner of 1FE01FE00EF10EF1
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

// Every key bit counts: a table key with any one of its 56 key bits changed
// is not weak (no two table keys are one key bit apart).
TEST(DesKeys, WeakKeyCheckComparesEveryKeyBit) {
    for (const auto& key : quelvor::kDesWeakKeys) {
        for (int bit = 1; bit < 64; ++bit) {
            if (bit % 8 == 0) continue;  // the parity bits are not key bits
            std::uint8_t k[8];
            std::memcpy(k, key, sizeof k);
            k[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            EXPECT_FALSE(quelvor::des_key_is_weak(k)) << "byte " << bit / 8 << ", bit " << bit % 8;
        }
    }
}

}  // namespace
