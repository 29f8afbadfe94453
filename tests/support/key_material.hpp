// What the tests that look for keys left behind (in the vector registers, on
// the stack) share: reproducible key and data bytes, the round keys of both
// AES schedules as 16-byte values, and the match of one of them in either
// byte order the engines keep (as the schedules store their words, or with
// every 32-bit word byte-reversed, the order of the instructions).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "cipher/aes.hpp"

namespace qvtest {

using KeyBytes = std::vector<std::uint8_t>;

inline KeyBytes pattern(std::size_t n, int salt) {
    KeyBytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + salt);
    return b;
}

// The round keys of the encryption schedule and of the equivalent inverse
// cipher's (the key itself among them), in the order the schedules store
// their words.
inline std::vector<KeyBytes> aes_round_keys(const KeyBytes& key) {
    std::vector<KeyBytes> out;
    std::uint32_t rk[60];
    for (const bool dec : {false, true}) {
        const int nr = dec ? quelvor::aes_expand_dec_key(rk, key.data(), static_cast<int>(8 * key.size()))
                           : quelvor::aes_expand_key(rk, key.data(), static_cast<int>(8 * key.size()));
        for (int r = 0; r <= nr; ++r) {
            KeyBytes b(16);
            std::memcpy(b.data(), rk + 4 * r, 16);
            out.push_back(b);
        }
    }
    return out;
}

// Whether the 16 bytes at p are the 16-byte secret in either byte order.
inline bool holds_secret(const std::uint8_t* p, const KeyBytes& secret) {
    KeyBytes swapped = secret;
    for (std::size_t w = 0; w < 16; w += 4) std::swap(swapped[w], swapped[w + 3]), std::swap(swapped[w + 1], swapped[w + 2]);
    return std::memcmp(p, secret.data(), 16) == 0 || std::memcmp(p, swapped.data(), 16) == 0;
}

}  // namespace qvtest
