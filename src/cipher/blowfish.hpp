// Blowfish: 64-bit blocks, 16 rounds, keys of up to 56 bytes. One key
// schedule serves both directions; the block function chooses.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::size_t kBlfBlock = 8;
inline constexpr std::size_t kBlfMaxKey = 56;

struct BlfContext {
    std::uint32_t encrypt;  // nonzero = encrypt
    std::uint32_t mode;     // 0 ECB, 1 CBC, 2 CFB, 3 OFB, 4 CTR
    std::uint32_t s[4][256];
    std::uint32_t p[18];
    std::uint8_t chain[8];  // chaining register: IV or counter block
};

// The hexadecimal digits of pi (blowfish_tables.cpp).
extern const std::uint32_t kBlowfishInitP[18];
extern const std::uint32_t kBlowfishInitS[4][256];

// Loads the initial tables and mixes in the key (cycled through P0..P17),
// then replaces P and S by successive encryptions of the zero block. Reads
// exactly key_length bytes; with none the tables stay as pi gives them
// before the encryptions (callers refuse empty keys).
void blf_key_schedule(BlfContext& ctx, const std::uint8_t* key, std::size_t key_length);

// One block as two halves, bytes 0-3 and 4-7 read big-endian, in place.
void blf_encrypt_block(const BlfContext& ctx, std::uint32_t& left, std::uint32_t& right);
void blf_decrypt_block(const BlfContext& ctx, std::uint32_t& left, std::uint32_t& right);

// ECB over length / 8 whole blocks in the direction given, whatever the
// context's mode; the register is not touched. output may equal input.
// Returns 0, or BAD_LENGTH_ERROR (nothing written) when length is not a
// multiple of 8.
std::int32_t blf_ecb(const BlfContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length,
                     bool encrypt);

// ---- The mode layer's operations (ECB, CBC, CFB, OFB, CTR with B = 8). ----
// init: a key length above 56 BAD_KEY_LEN_ERROR, a mode other than ECB
// without an IV BAD_IV_ERROR, a mode outside 0-4 BAD_MODE_ERROR. The caller
// refuses empty keys. The schedule is the same for every mode and direction.
std::int32_t blf_init(BlfContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                      std::uint32_t encrypt, const std::uint8_t* iv);
std::int32_t blf_transform(BlfContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length);
void blf_wipe(BlfContext* ctx);

// The known-answer test of the power-up self-tests: 0 on pass, -1 on failure.
int blf_self_test();

// The cipher as the mode layer sees it, with the mode loops of
// block64_modes.hpp: the rounds are the whole cipher, so entering and
// leaving do nothing.
struct BlfCipher {
    using Context = BlfContext;
    static constexpr std::size_t kBlock = 8;
    static void encrypt_blocks(const BlfContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
    static void decrypt_blocks(const BlfContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
    static void whole_blocks(BlfContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
    template <bool Forward, std::size_t N>
    static void crypt(const BlfContext& ctx, std::uint32_t (&l)[N], std::uint32_t (&r)[N]);
    static void enter(std::uint32_t&, std::uint32_t&) {}
    static void rounds(const BlfContext& ctx, std::uint32_t& l, std::uint32_t& r) {
        std::uint32_t a[1] = {l}, b[1] = {r};
        crypt<true, 1>(ctx, a, b);
        l = a[0];
        r = b[0];
    }
    static void leave(const BlfContext&, std::uint32_t&, std::uint32_t&) {}
    static void relink(const BlfContext&, std::uint32_t&, std::uint32_t&) {}
};

}  // namespace quelvor
