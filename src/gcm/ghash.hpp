// GHASH, the universal hash of GCM, behind a small table of engines: the
// 8-bit table method first, then the constant-time portable engine; engines
// for this CPU may follow. One is chosen at the first use, the last usable
// (so never the table method, which is kept for the tests and benchmarks);
// tests may choose another.
//
// Bit order is GCM's: a block is a 128-bit number whose first byte holds the
// lowest-degree coefficients, so multiplying by x is a right shift by one bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvor {

// The per-key precomputation of a GHASH engine, 4 KiB. The table method keeps
// here entry i = H times the byte i placed first in a block, each entry as four
// big-endian words (the first most significant); another engine may keep its
// own form of H in the same room.
using GhashTable = std::uint32_t[256][4];

struct GhashImpl {
    const char* name;
    bool (*usable)();
    // Prepares the table from H, the 16-byte hash subkey.
    void (*init)(GhashTable& table, const std::uint8_t* h);
    // Absorbs n whole blocks into the accumulator z: z = (z XOR block) * H.
    void (*absorb)(const GhashTable& table, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n);
};

std::span<const GhashImpl> ghash_impls();
const GhashImpl& ghash_impl();
// False, and nothing changed, when this CPU cannot run it. A table belongs to
// the engine that prepared it: switch engines only between keys.
bool ghash_impl_select(const GhashImpl& impl);
void ghash_impl_select_best();

// The 8-bit table method (Shoup's): 16 lookups and 15 shift-and-reduce steps
// per block.
void ghash_table_init(GhashTable& table, const std::uint8_t* h);
void ghash_table_absorb(const GhashTable& table, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n);

// Constant time on 64-bit integers (ghash_ct.cpp): carry-less products from
// integer multiplications with masks, no lookups. Chosen where the CPU lacks
// PCLMULQDQ; the table method stays as the reference the tests and the
// benchmarks compare with, and is chosen only by them.
void ghash_ct_init(GhashTable& table, const std::uint8_t* h);
void ghash_ct_absorb(const GhashTable& table, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n);

// Carry-less multiplication (ghash_clmul.cpp): PCLMULQDQ, and VPCLMULQDQ with
// AVX2 for two blocks per register; both prepare the table alike.
bool ghash_clmul_usable();
bool ghash_vclmul_usable();
void ghash_clmul_init(GhashTable& table, const std::uint8_t* h);
// The bytes at the start of the table that ghash_clmul_init writes (the
// powers of H); the rest of the table is never read or written by them.
inline constexpr std::size_t kGhashClmulTableBytes = 256;
// Only H and H^2, for a key that absorbs fewer than kGhashClmulShortRun blocks
// per call (a short one-shot message): the higher powers serve longer runs.
inline constexpr std::size_t kGhashClmulShortRun = 8;
void ghash_clmul_init_short(GhashTable& table, const std::uint8_t* h);
void ghash_clmul_absorb(const GhashTable& table, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n);
void ghash_vclmul_absorb(const GhashTable& table, std::uint8_t* z, const std::uint8_t* blocks, std::size_t n);

}  // namespace quelvor
