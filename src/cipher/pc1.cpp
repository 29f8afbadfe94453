// PC1 stream cipher engine.
#include "cipher/pc1.hpp"

#include <utility>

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
    std::uint8_t i = static_cast<std::uint8_t>(st.i), j = static_cast<std::uint8_t>(st.j);
    for (std::size_t n = 0; n < length; ++n) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + st.s[i]);
        std::swap(st.s[i], st.s[j]);
        output[n] = input[n] ^ st.s[static_cast<std::uint8_t>(st.s[i] + st.s[j])];
    }
    st.i = i;
    st.j = j;
    return 0;
}

}  // namespace quelvor
