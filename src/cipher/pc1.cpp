// PC1 stream cipher engine.
#include "cipher/pc1.hpp"

#include <bit>
#include <cstring>
#include <utility>

#include "err/memory.hpp"

namespace quelvor {

void pc1_setup(Pc1State& st, const std::uint8_t* key, std::size_t key_length) {
    for (unsigned n = 0; n < 256; ++n) st.s[n] = static_cast<std::uint8_t>(n);
    st.i = st.j = 0;
    std::uint8_t j = 0;
    std::size_t k = 0;
    for (unsigned n = 0; n < 256; ++n) {
        j = static_cast<std::uint8_t>(j + st.s[n] + key[k]);
        std::swap(st.s[n], st.s[j]);
        k = k + 1 == key_length ? 0 : k + 1;
    }
}

namespace {

// Xors 8 keystream bytes (the first in the low byte of ks) into 8 bytes.
inline void xor8(std::uint8_t* out, const std::uint8_t* in, std::uint64_t ks) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t x;
        std::memcpy(&x, in, 8);
        x ^= ks;
        std::memcpy(out, &x, 8);
    } else {
        for (int b = 0; b < 8; ++b) out[b] = static_cast<std::uint8_t>(in[b] ^ (ks >> (8 * b)));
    }
}

}  // namespace

std::int32_t pc1_crypt(Pc1State& st, std::uint8_t* output, const std::uint8_t* input, std::size_t length) {
    // A private copy of the permutation in 32-bit entries: the output bytes
    // cannot alias it, and whole-word loads and stores are cheaper than bytes.
    std::uint32_t s[256];
    for (int n = 0; n < 256; ++n) s[n] = st.s[n];
    std::uint32_t i = st.i;
    std::uint8_t j = static_cast<std::uint8_t>(st.j);
    // One keystream byte, with `at` the entry of the new i.
    auto next = [&s, &j](std::uint32_t* at) {
        const std::uint32_t si = *at;
        j = static_cast<std::uint8_t>(j + si);
        const std::uint32_t sj = s[j];
        *at = sj;
        s[j] = si;
        return std::uint64_t{s[static_cast<std::uint8_t>(si + sj)]};
    };
    std::size_t n = 0;
    // Single bytes until i + 1 is a multiple of 16, so that the i of a group
    // of 16 runs through one aligned stretch of the table without wrapping.
    for (; n < length && ((i + 1) & 15) != 0; ++n) {
        i = (i + 1) & 0xFF;
        output[n] = static_cast<std::uint8_t>(input[n] ^ next(&s[i]));
    }
    for (; n + 16 <= length; n += 16) {
        std::uint32_t* group = s + ((i + 1) & 0xF0);
        std::uint64_t k0 = 0, k1 = 0;
#pragma GCC unroll 8
        for (int b = 0; b < 8; ++b) k0 |= next(group + b) << (8 * b);
#pragma GCC unroll 8
        for (int b = 0; b < 8; ++b) k1 |= next(group + 8 + b) << (8 * b);
        i = (i + 16) & 0xFF;
        xor8(output + n, input + n, k0);
        xor8(output + n + 8, input + n + 8, k1);
    }
    for (; n < length; ++n) {
        i = (i + 1) & 0xFF;
        output[n] = static_cast<std::uint8_t>(input[n] ^ next(&s[i]));
    }
    for (int q = 0; q < 256; ++q) st.s[q] = static_cast<std::uint8_t>(s[q]);
    wipe_bytes(s, sizeof s);
    st.i = i;
    st.j = j;
    return 0;
}

}  // namespace quelvor
