// SHA-1 (FIPS 180-2) as an init/update/final engine over a caller-owned context.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvor {

inline constexpr std::size_t kSha1Size = 20;
inline constexpr std::size_t kSha1Block = 64;

struct Sha1Context {
    std::uint32_t state[5];
    std::uint32_t bit_count_low;
    std::uint32_t bit_count_high;  // the count wraps modulo 2^64
    std::uint8_t buffer[64];       // (bit_count_low / 8) mod 64 bytes are waiting
};

void sha1_init(Sha1Context& ctx);
void sha1_update(Sha1Context& ctx, const void* data, std::size_t length);
// Pads, writes the 20-byte digest and wipes the whole context.
void sha1_final(std::uint8_t out[20], Sha1Context& ctx);
// Known-answer test: 0 on pass, nonzero on failure.
int sha1_self_test();

// ---- Compression variants, chosen at run time (see sha1.cpp). ----
// Every variant gives bit-identical results; sha1_update and sha1_final call
// whichever is active.

// Compresses n consecutive 64-byte blocks into the chaining words H0..H4.
using Sha1CompressFn = void (*)(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n);

// The portable code: the 80 steps written out. Always usable.
void sha1_compress_portable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n);
// SHA-NI (x86 only); call only when sha1_impl_shani_usable().
void sha1_compress_shani(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t n);
bool sha1_impl_shani_usable();

struct Sha1Impl {
    const char* name;  // "portable", "shani"
    Sha1CompressFn compress;
    bool (*usable)();  // true when this CPU (after test masks) runs it
};

// Every variant built into the library, the portable one first.
std::span<const Sha1Impl> sha1_impls();
// The variant in use. The first compression picks the fastest usable one from
// cpu_features(); this call makes that choice too if nothing has yet.
const Sha1Impl& sha1_impl_active();
// Picks the fastest usable variant from cpu_features(). Happens by itself on
// first use; the load sequence may call it before the self-tests, and tests
// call it after changing the CPU mask.
void sha1_impl_select_best();
// Tests and benchmarks: makes `impl` the active variant. Returns false and
// changes nothing when the CPU cannot run it. Safe while other threads hash,
// since every variant gives the same results.
bool sha1_impl_select(const Sha1Impl& impl);

}  // namespace quelvor
