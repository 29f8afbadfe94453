// MD5 (RFC 1321). Words are read and written least significant byte first.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::size_t kMd5Size = 16;

struct Md5Context {
    std::uint32_t state[4];  // A, B, C, D
    std::uint32_t bit_count_low;
    std::uint32_t bit_count_high;
    std::uint8_t buffer[64];
};

void md5_init(Md5Context& ctx);
void md5_update(Md5Context& ctx, const void* data, std::size_t length);
void md5_final(std::uint8_t out[16], Md5Context& ctx);
int md5_self_test();

}  // namespace quelvor
