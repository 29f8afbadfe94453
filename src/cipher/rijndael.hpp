// The variable-block Rijndael engine: key and block lengths of 128, 192 or 256
// bits each, ECB and CBC. With a 128-bit block it computes AES. It serves the
// AES_ family alone and shares no state with the fixed-block AES engines.
//
// The key schedule and the context are common to its engines, a table of
// which follows: the byte-matrix reference with logarithm tables (kept for the
// tests and the benchmarks, never chosen), the constant-time bitsliced engine
// (rijndael_ct.cpp) and the AES-NI engine (rijndael_ni.cpp). The context keeps
// the engine that prepared it, and every call on it runs that engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvor {

struct RijndaelImpl;

struct RijndaelContext {
    std::uint32_t encrypt;    // nonzero = encrypt
    std::uint32_t mode;       // 0 ECB, 1 CBC
    std::uint64_t key_bits;   // 128, 192 or 256
    std::uint64_t block_bits; // 128, 192 or 256
    std::int32_t rounds;      // Nr
    const RijndaelImpl* impl; // the engine that prepared the keys; null once wiped
    // Round keys in the block's byte order (byte 4 c + r is row r, column c),
    // zero past the block: those of the cipher, and those of the equivalent
    // inverse cipher (InvMixColumns applied to rounds 1 to Nr - 1), each
    // indexed by the round of the cipher it belongs to.
    alignas(16) std::uint8_t enc_keys[15][32];
    alignas(16) std::uint8_t dec_keys[15][32];
    // The engine's own form of the round keys (the bitsliced engine's planes).
    alignas(16) std::uint64_t engine_keys[15][8];
    std::uint8_t chain[32];   // CBC register; the first Nb x 4 bytes used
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

// An engine: usable() tells whether this CPU runs it; sub_word() is the
// S-box on each byte of a word, for the key schedule; prepare() fills
// engine_keys from the common round keys (null when the engine needs
// nothing more). ecb() runs whole blocks in either direction, cbc() whole
// blocks in the context's direction, carrying the register on; in and out are
// the same buffer or do not overlap.
struct RijndaelImpl {
    const char* name;
    bool (*usable)();
    std::uint32_t (*sub_word)(std::uint32_t w);
    void (*prepare)(RijndaelContext& ctx);
    void (*ecb)(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                bool encrypt);
    void (*cbc)(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks);
};

std::span<const RijndaelImpl> rijndael_impls();
// The engine rijndael_init uses now.
const RijndaelImpl& rijndael_impl();
// False, and nothing changed, when this CPU cannot run it. Contexts prepared
// before keep their engine.
bool rijndael_impl_select(const RijndaelImpl& impl);
void rijndael_impl_select_best();

// The engines of the other files.
void rijndael_ct_prepare(RijndaelContext& ctx);
void rijndael_ct_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                     bool encrypt);
void rijndael_ct_cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks);
bool rijndael_ni_usable();
std::uint32_t rijndael_ni_sub_word(std::uint32_t w);
void rijndael_ni_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                     bool encrypt);
void rijndael_ni_cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks);

}  // namespace quelvor
