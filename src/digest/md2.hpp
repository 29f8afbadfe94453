// MD2 (RFC 1319).
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::size_t kMd2Size = 16;

struct Md2Context {
    std::uint8_t state[16];
    std::uint8_t checksum[16];
    std::uint32_t fill;  // bytes waiting in buffer, 0..15
    std::uint8_t buffer[16];
};

void md2_init(Md2Context& ctx);
void md2_update(Md2Context& ctx, const void* data, std::size_t length);
// Pads with 1 to 16 bytes, absorbs the checksum as one last block, then wipes ctx; run md2_init
// before using it again.
void md2_final(std::uint8_t out[16], Md2Context& ctx);

}  // namespace quelvor
