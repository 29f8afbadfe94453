// SHA-256 and SHA-224 (FIPS 180-2 with its change notice) on one context type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvor {

inline constexpr std::size_t kSha256Size = 32;
inline constexpr std::size_t kSha224Size = 28;

struct Sha256Context {
    std::uint32_t state[8];
    std::uint32_t bit_count_low;
    std::uint32_t bit_count_high;
    std::uint8_t buffer[64];
};

void sha256_init(Sha256Context& ctx);
void sha224_init(Sha256Context& ctx);
void sha256_update(Sha256Context& ctx, const void* data, std::size_t length);
inline void sha224_update(Sha256Context& ctx, const void* data, std::size_t length) {
    sha256_update(ctx, data, length);
}
void sha256_final(std::uint8_t out[32], Sha256Context& ctx);
void sha224_final(std::uint8_t out[28], Sha256Context& ctx);
int sha256_self_test();
int sha224_self_test();

// ---- Compression variants, chosen at run time (see sha256.cpp). ----
// Every variant gives bit-identical results; sha256_update and sha256_final
// (so SHA-224 as well) call whichever is active.

// Compresses n consecutive 64-byte blocks into the chaining words H0..H7.
using Sha256CompressFn = void (*)(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t n);

// The portable code: the 64 rounds written out. Always usable.
void sha256_compress_portable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t n);
// SHA-NI (x86 only); call only when sha256_impl_shani_usable().
void sha256_compress_shani(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t n);
bool sha256_impl_shani_usable();

// The 64 round constants K of FIPS 180-2 4.2.2, in order, 16-byte aligned.
extern const std::uint32_t kSha256RoundConstants[64];

struct Sha256Impl {
    const char* name;  // "portable", "shani"
    Sha256CompressFn compress;
    bool (*usable)();  // true when this CPU (after test masks) runs it
};

// Every variant built into the library, the portable one first.
std::span<const Sha256Impl> sha256_impls();
// The variant in use. The first compression picks the fastest usable one from
// cpu_features(); this call makes that choice too if nothing has yet.
const Sha256Impl& sha256_impl_active();
// Picks the fastest usable variant from cpu_features(). Happens by itself on
// first use; the load sequence may call it before the self-tests, and tests
// call it after changing the CPU mask.
void sha256_impl_select_best();
// Tests and benchmarks: makes `impl` the active variant. Returns false and
// changes nothing when the CPU cannot run it. Safe while other threads hash,
// since every variant gives the same results.
bool sha256_impl_select(const Sha256Impl& impl);

}  // namespace quelvor
