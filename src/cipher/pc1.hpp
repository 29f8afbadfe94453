// PC1: the ARCFOUR keystream generator (the cipher known as RC4, no initial
// bytes dropped), applied by xor. Encryption and decryption are one operation.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

struct Pc1State {
    std::uint8_t s[256];  // a permutation of 0..255
    std::uint32_t i;
    std::uint32_t j;
};

// The key schedule; key_length must be at least 1. Only the first 256 key
// bytes take part.
void pc1_setup(Pc1State& state, const std::uint8_t* key, std::size_t key_length);

// Xors length bytes with the next keystream bytes; output may equal input.
// Returns 0.
std::int32_t pc1_crypt(Pc1State& state, std::uint8_t* output, const std::uint8_t* input, std::size_t length);

}  // namespace quelvor
