// PC1 stream cipher engine.
#include "cipher/pc1.hpp"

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

std::int32_t pc1_crypt(Pc1State& st, std::uint8_t* output, const std::uint8_t* input, std::size_t length) {
    // A private copy of the permutation in 32-bit entries: the output bytes
    // cannot alias it, and whole-word loads and stores are cheaper than bytes.
    std::uint32_t s[256];
    for (int n = 0; n < 256; ++n) s[n] = st.s[n];
    std::uint32_t i = st.i, j = st.j;
    for (std::size_t n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        const std::uint32_t si = s[i];
        j = (j + si) & 0xFF;
        const std::uint32_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        output[n] = static_cast<std::uint8_t>(input[n] ^ s[(si + sj) & 0xFF]);
    }
    for (int n = 0; n < 256; ++n) st.s[n] = static_cast<std::uint8_t>(s[n]);
    wipe_bytes(s, sizeof s);
    st.i = i;
    st.j = j;
    return 0;
}

}  // namespace quelvor
