// DES key checks shared by the DES family and the random key generator: the
// odd-parity rule and the table of the 4 weak and 12 semi-weak keys.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

// The 16 weak and semi-weak keys in odd-parity form, in four groups of four by
// their first byte: 01, 1F, E0, FE.
inline constexpr std::size_t kDesWeakKeyCount = 16;
extern const std::uint8_t kDesWeakKeys[kDesWeakKeyCount][8];

// Sets the low bit of each byte so that the byte has an odd number of one
// bits, counting its upper seven bits.
void des_key_set_odd_parity(std::uint8_t* key, std::size_t n);

// True when the 8-byte key, with odd parity forced, is one of the weak or
// semi-weak keys. The key itself is left as it is.
bool des_key_is_weak(const std::uint8_t key[8]);

}  // namespace quelvor
