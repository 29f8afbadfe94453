// CMAC (the cipher-based MAC of SP 800-38B) over AES with 128-, 192- and
// 256-bit keys and over three-key Triple DES, and its option table for MAC_.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

// K1 and K2 from L = E(0^b): each is the one before shifted left by one bit
// across the block (byte 0 most significant), with Rb (0x87 for b = 16, 0x1B
// for b = 8) XORed into the last byte when the bit shifted out was set.
void cmac_subkeys(std::uint8_t* k1, std::uint8_t* k2, const std::uint8_t* l, std::size_t block);

// The tag of m bytes under a 16-, 24- or 32-byte AES key, or a 24-byte Triple
// DES key (K1 K2 K3, no parity or weak-key check). min(out_len, block) bytes
// are written; the result is out_len, or the cipher's setup error negated
// (an AES key of another length: -BAD_KEY_LEN_ERROR; a null key:
// -BAD_KEY_ERROR). message may be null when m is 0.
std::int32_t cmac_aes(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* key, std::size_t key_len,
                      const std::uint8_t* message, std::size_t m);
std::int32_t cmac_tdea(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* key,
                       const std::uint8_t* message, std::size_t m);

// The MAC_ path under OPT_MAC_CMAC: options AND 0xFFF is OPT_CMAC_TDEA (24-byte
// key, 8-byte tag) or OPT_CMAC_AES128/192/256 (16/24/32-byte key, 16-byte tag);
// another value is -NOT_SUPPORTED_CODE, a key of another length
// -BAD_KEY_LEN_ERROR. With an output and out_len >= 1 writes
// min(out_len, tag length) bytes and returns that count, else writes nothing
// and returns the tag length.
std::int32_t cmac_by_option(std::uint8_t* out, std::int32_t out_len, const void* message, std::size_t m,
                            const void* key, std::size_t key_len, std::uint32_t options);

// Known-answer tests of the power-up self-tests (the SP 800-38B examples):
// 0 on pass, -1 on failure.
int cmac_aes_self_test();
int cmac_tdea_self_test();

}  // namespace quelvor
