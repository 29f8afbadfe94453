// DES (FIPS 46-3) with the SP-table technique, and Triple DES (E-D-E with
// three 8-byte keys). Both have 8-byte blocks held as two big-endian words.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::size_t kDesBlock = 8;
inline constexpr std::size_t kDesKey = 8;
inline constexpr std::size_t kTdeaKey = 24;

struct DesContext {
    std::uint32_t round_keys[32];  // 16 prepared subkeys, in the order of use
    std::uint32_t encrypt;         // nonzero = encrypt
    std::uint32_t mode;            // 0 ECB, 1 CBC, 2 CFB, 3 OFB, 4 CTR
    std::uint32_t reg[2];          // chaining register, big-endian words
};

struct TdeaContext {
    std::uint32_t round_keys[3][32];  // the schedules of the first, second, third pass
    std::uint32_t encrypt;
    std::uint32_t mode;
    std::uint32_t reg[2];
};

// The 32-word schedule of an 8-byte key: each 48-bit subkey as two words, the
// first holding its 6-bit groups 1, 3, 5, 7 and the second groups 2, 4, 6, 8,
// one group in the low six bits of each byte. Encryption order, or reversed
// for decryption. The parity bits are never read.
void des_key_schedule(std::uint32_t round_keys[32], const std::uint8_t key[8], bool encrypt);

// Transforms one block (two big-endian words) in place. Whether it encrypts
// or decrypts depends only on the order of the schedule.
void des_block(std::uint32_t block[2], const std::uint32_t round_keys[32]);

// Three DES passes with the three schedules in order (E-D-E or D-E-D as the
// schedules were built).
void tdea_block(std::uint32_t block[2], const std::uint32_t (&round_keys)[3][32]);

// Builds the three schedules of a 24-byte key K1 K2 K3: E(K1) D(K2) E(K3) for
// encryption, D(K3) E(K2) D(K1) for decryption.
void tdea_key_schedule(std::uint32_t (&round_keys)[3][32], const std::uint8_t key[24], bool encrypt);

}  // namespace quelvor
