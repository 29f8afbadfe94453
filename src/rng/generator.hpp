// The per-thread deterministic generator: HMAC_DRBG over HMAC-SHA-1, seeded
// from the entropy pools, with a continuous test of every output and a health
// check against fixed vectors.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rng/entropy.hpp"

namespace quelvor {

struct GeneratorState {
    std::uint8_t key[20];          // HMAC_DRBG Key
    std::uint8_t value[20];        // HMAC_DRBG V
    std::uint32_t reseed_counter;  // 0: not instantiated
    std::uint8_t test_block[8];    // what the next output must differ from
    EntropyAccumulator* accumulator;  // null until the thread's first stir or request
};

inline constexpr std::size_t kRngMaxRequest = 65536;
inline constexpr std::uint32_t kForcedReseed = 0x40000000;
inline constexpr std::size_t kDrbgAdditionalMax = 20;  // what drbg_generate uses of the input

// Results (negated error codes).
inline constexpr std::int32_t kRngTooBig = -211;
inline constexpr std::int32_t kRngCatastrophic = -299;
inline constexpr std::int32_t kRngUninstantiateFailed = -210;

// ---- The HMAC_DRBG operations on a state. ----
// Key = HMAC(Key, V || 0x00 || data); V = HMAC(Key, V); with data, once more with 0x01.
void drbg_update(GeneratorState& s, const void* data, std::size_t n);
std::int32_t drbg_instantiate(GeneratorState& s, const void* entropy, std::size_t entropy_n, std::uint32_t nonce,
                              const void* personalization, std::size_t personalization_n);
void drbg_reseed(GeneratorState& s, const void* entropy, std::size_t entropy_n, const void* additional,
                 std::size_t additional_n);
std::int32_t drbg_generate(GeneratorState& s, std::uint8_t* out, std::size_t n, const void* additional,
                           std::size_t additional_n);

// ---- The generator as the library uses it. ----
// Links the state to the shared accumulator (starting the pools when they are
// not started yet).
void rng_link(GeneratorState& s);
std::int32_t rng_instantiate(GeneratorState& s);
// 0, -211 (more than 65536 bytes, nothing changed) or -299.
std::int32_t rng_generate(GeneratorState& s, std::uint8_t* out, std::size_t n, const void* additional,
                          std::size_t additional_n);
std::int32_t rng_uninstantiate(GeneratorState& s);
// true: passed. out may be null (nothing to compare, the block is refreshed).
bool continuous_test(GeneratorState& s, const std::uint8_t* out, std::size_t n);
// Level 0: instantiation; 1: and the HMAC self-test, generate and reseed;
// 2: and a forced reseed through rng_generate. 0 or -299.
std::int32_t rng_health_check(int level);

// The calling thread's generator. The state lives in the thread's block, one
// layer up: this core only declares the accessor, and src/local/thread_block.cpp
// defines it, so the call runs upward while no include does.
GeneratorState& rng_thread_state();
// Diagnostics: the calling thread's reseed counter (0 while its generator is
// not instantiated) and the low 32 bits of its generator's address. The
// number of instantiated generators is entropy_instance_count().
std::uint32_t rng_thread_reseed_counter();
std::uint32_t rng_thread_state_address();

}  // namespace quelvor
