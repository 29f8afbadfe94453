// PBKDF2 (PKCS #5 v2.0, RFC 2898) with HMAC-SHA-1, -SHA-224, -SHA-256,
// -SHA-384 or -SHA-512 as the pseudorandom function.
#pragma once
#include <cstddef>
#include <cstdint>

#include "digest/hash_option.hpp"

namespace quelvor {

// One block T_i = U_1 XOR ... XOR U_count of the index held in the last four
// bytes of work (salt || INT(i)); out receives the PRF's hLen bytes. A count
// of 0 or 1 gives U_1. key is the password made ready with prf's key setup.
void pbkdf2_block(std::uint8_t* out, const HmacKey& key, const std::uint8_t* work, std::size_t work_len,
                  std::uint32_t count, const DigestEntry& prf);

// Derives out_len bytes into out. Returns 0, or BAD_PARAM_ERROR when options
// AND 15 is not one of the five PRFs (out is then untouched).
std::int32_t pbkdf2(std::uint8_t* out, std::size_t out_len, const std::uint8_t* password, std::size_t password_len,
                    const std::uint8_t* salt, std::size_t salt_len, std::uint32_t count, std::uint32_t options);

}  // namespace quelvor
