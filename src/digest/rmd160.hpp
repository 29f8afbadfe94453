// RIPEMD-160 (ISO/IEC 10118-3). Words are read and written least significant byte first.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::size_t kRmd160Size = 20;

struct Rmd160Context {
    std::uint32_t state[5];
    std::uint32_t bit_count_low;
    std::uint32_t bit_count_high;
    std::uint8_t buffer[64];
};

void rmd160_init(Rmd160Context& ctx);
void rmd160_update(Rmd160Context& ctx, const void* data, std::size_t length);
void rmd160_final(std::uint8_t out[20], Rmd160Context& ctx);

}  // namespace quelvor
