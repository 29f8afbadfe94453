// The bodies behind the RNG_ and RAN_ exports: random bytes and hex text,
// numbers in a range, DES keys, seed files and the fatal stop.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::uint32_t kEventContinuousTest = 0xC0001F48;

// Random bytes from the calling thread's generator, with an additional input
// (null for none). 0, BAD_PARAM_ERROR or PRNG_ERR_TOOBIG; a failing generator
// ends the process (fatal report "RNG failed continuous testing").
std::int32_t rng_bytes(std::uint8_t* out, std::int32_t n, const void* seed, std::size_t seed_n);
// The same, mixing in a digest of the user's typing (the prompt of `options`).
std::int32_t rng_bytes_prompt(std::uint8_t* out, std::int32_t n, const char* prompt, std::uint32_t options);
// k random bytes as upper-case hex, at most max_chars digits (whole bytes).
// NULL_ERROR, BAD_PARAM_ERROR, PRNG_ERR_TOOBIG, or what rng_bytes returns.
std::int32_t rng_hex(char* out, std::int32_t max_chars, std::int32_t k, const void* seed, std::size_t seed_n);
std::int32_t rng_hex_prompt(char* out, std::int32_t max_chars, std::int32_t k, const char* prompt,
                            std::uint32_t options);
// A uniform integer in [lower, upper]; lower when upper <= lower.
std::int32_t rng_number(std::int32_t lower, std::int32_t upper);

// Replaces every weak or semi-weak 8-byte block with fresh random bytes and
// sets odd parity on every byte. Returns 0.
std::int32_t des_key_fixup(std::uint8_t* key, std::size_t n);
// The same on a key held as hex text, rewritten in place in upper case.
// NULL_ERROR for a null or empty text.
std::int32_t des_key_fixup_hex(char* text);

// Seed files (0 or a negated error code).
std::int32_t seed_file_update(const char* name);
std::int32_t seed_file_create(const char* name, const void* additional, std::size_t additional_n);

// The prompt procedure: a digest of the user's input as additional input of
// a request for n bytes. Returns rng_generate's result.
std::int32_t rng_prompt_procedure(std::uint8_t* out, std::size_t n, const char* prompt, std::uint32_t options);

}  // namespace quelvor
