// SHA-512 and SHA-384 (FIPS 180-2) on one context type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvor {

inline constexpr std::size_t kSha512Size = 64;
inline constexpr std::size_t kSha384Size = 48;

struct Sha512Context {
    std::uint64_t state[8];
    std::uint64_t bit_count_low;   // low half of the 128-bit bit count
    std::uint64_t bit_count_high;
    std::uint8_t buffer[128];
};

void sha512_init(Sha512Context& ctx);
void sha384_init(Sha512Context& ctx);
void sha512_update(Sha512Context& ctx, const void* data, std::size_t length);
inline void sha384_update(Sha512Context& ctx, const void* data, std::size_t length) {
    sha512_update(ctx, data, length);
}
void sha512_final(std::uint8_t out[64], Sha512Context& ctx);
void sha384_final(std::uint8_t out[48], Sha512Context& ctx);
int sha512_self_test();
int sha384_self_test();

// ---- Compression variants (see sha512.cpp). ----
// Only the portable code exists; the table keeps the interface of the SHA-1
// and SHA-256 cores so that tests and benchmarks treat all cores alike.

// Compresses n consecutive 128-byte blocks into the chaining words H0..H7.
using Sha512CompressFn = void (*)(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t n);

// The portable code: 80 rounds in a loop over a 16-word schedule ring.
void sha512_compress_portable(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t n);

struct Sha512Impl {
    const char* name;  // "portable"
    Sha512CompressFn compress;
    bool (*usable)();  // always true for the portable code
};

// As for SHA-1 (sha1.hpp): the table, the active entry, the choice.
std::span<const Sha512Impl> sha512_impls();
const Sha512Impl& sha512_impl_active();
void sha512_impl_select_best();
bool sha512_impl_select(const Sha512Impl& impl);

}  // namespace quelvor
