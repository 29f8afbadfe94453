// The variable-block Rijndael engine: key and block lengths of 128, 192 or 256
// bits each, ECB and CBC, a plain byte-matrix implementation with MixColumns
// through logarithm tables. With a 128-bit block it computes AES. It serves
// the AES_ family alone and shares nothing with the table-driven engine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

struct RijndaelContext {
    std::uint32_t encrypt;               // nonzero = encrypt
    std::uint32_t mode;                  // 0 ECB, 1 CBC
    std::uint64_t key_bits;              // 128, 192 or 256
    std::uint64_t block_bits;            // 128, 192 or 256
    std::uint8_t round_keys[15][4][8];   // per round a 4-row matrix; the first Nb columns used
    std::uint8_t chain[32];              // CBC register; the first Nb x 4 bytes used
};

// Fills the context. BAD_IV_ERROR for CBC (or any mode but ECB) without an IV,
// BAD_MODE_ERROR for a mode other than 0 or 1, BAD_KEY_LEN_ERROR for a key
// length (bytes) other than 16, 24 or 32, BAD_BLK_LEN_ERROR for a block length
// (bits) other than 128, 192 or 256. One schedule serves both directions.
std::int32_t rijndael_init(RijndaelContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                           std::int32_t block_bits, const std::uint8_t* iv, std::uint32_t encrypt);

// ECB or CBC over the whole blocks of length bytes in the context's direction;
// the bytes after the last whole block are neither read nor written. out may
// equal in. BAD_MODE_ERROR for a mode other than 0 or 1.
std::int32_t rijndael_transform(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length);

// ECB over whole blocks in the direction given here, whatever the context's
// mode and direction; the register is not touched.
void rijndael_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length,
                  std::uint32_t encrypt);

// Zero-fills the context; a null context is ignored.
void rijndael_wipe(RijndaelContext* ctx);

// The number of rounds for the lengths in bits (10, 12 or 14 by the larger).
int rijndael_rounds(int key_bits, int block_bits);

}  // namespace quelvor
