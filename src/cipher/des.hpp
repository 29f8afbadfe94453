// DES (FIPS 46-3) with the SP-table technique, and Triple DES (E-D-E with
// three 8-byte keys). Both have 8-byte blocks held as two big-endian words.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

inline constexpr std::size_t kDesBlock = 8;
inline constexpr std::size_t kDesKey = 8;
inline constexpr std::size_t kTdeaKey = 24;

struct DesContext {
    std::uint32_t round_keys[32];  // 16 prepared subkeys, in the order of use
    std::uint32_t encrypt;         // nonzero = encrypt
    std::uint32_t mode;            // 0 ECB, 1 CBC, 2 CFB, 3 OFB, 4 CTR
    std::uint8_t chain[8];         // chaining register: IV or counter block
};

struct TdeaContext {
    std::uint32_t round_keys[3][32];  // the schedules of the first, second, third pass
    std::uint32_t encrypt;
    std::uint32_t mode;
    std::uint8_t chain[8];
};

// The 32-word schedule of an 8-byte key: each 48-bit subkey as two words, the
// first holding its 6-bit groups 1, 3, 5, 7 and the second groups 2, 4, 6, 8,
// one group in the low six bits of each byte. Encryption order, or reversed
// for decryption. The parity bits are never read.
void des_key_schedule(std::uint32_t round_keys[32], const std::uint8_t key[8], bool encrypt);

// Transforms one block (two big-endian words) in place. Whether it encrypts
// or decrypts depends only on the order of the schedule.
void des_block(std::uint32_t block[2], const std::uint32_t round_keys[32]);

// Three DES passes with the three schedules in order (E-D-E or D-E-D as the
// schedules were built).
void tdea_block(std::uint32_t block[2], const std::uint32_t (&round_keys)[3][32]);

// Builds the three schedules of a 24-byte key K1 K2 K3: E(K1) D(K2) E(K3) for
// encryption, D(K3) E(K2) D(K1) for decryption.
void tdea_key_schedule(std::uint32_t (&round_keys)[3][32], const std::uint8_t key[24], bool encrypt);

// ---- The mode layer's operations (ECB, CBC, CFB, OFB, CTR with B = 8). ----
// init returns 0 or an error code: a null key BAD_KEY_ERROR, a DES key length
// other than 8 BAD_KEY_LEN_ERROR, a mode other than ECB without an IV
// BAD_IV_ERROR, a mode outside 0-4 BAD_MODE_ERROR. Every key of the right
// length is taken, weak and wrong-parity keys included. transform applies the
// mode to length bytes (output may equal input) and carries the register on.
// wipe zero-fills the context; a null context is ignored.
std::int32_t des_init(DesContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                      std::uint32_t encrypt, const std::uint8_t* iv);
std::int32_t des_transform(DesContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length);
void des_wipe(DesContext* ctx);

// Triple DES with a 24-byte key; CFB, OFB and CTR always use the encryption
// arrangement. CMAC and key wrap call these directly.
std::int32_t tdea_init(TdeaContext& ctx, std::int32_t mode, const std::uint8_t* key, std::uint32_t encrypt,
                       const std::uint8_t* iv);
std::int32_t tdea_transform(TdeaContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length);
void tdea_wipe(TdeaContext* ctx);

// The known-answer test of the power-up self-tests: 0 on pass, -1 on failure.
int tdea_self_test();

// The ciphers as the mode layer and the family template see them, with the
// mode loops of block64_modes.hpp; one shape for both, over their contexts.
// The schedule's order decides the direction, so both directions are the
// same run. The serial modes keep the register in the permuted form between
// blocks: the initial permutation after the final one only exchanges the
// halves.
template <class Ctx>
struct DesModeTraits {
    using Context = Ctx;
    static constexpr std::size_t kBlock = 8;
    static void encrypt_blocks(const Ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
    static void decrypt_blocks(const Ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
    static void whole_blocks(Ctx& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
    // CMAC's chain: n blocks folded into the register mac, mac = E(mac xor block).
    static void cbc_mac(const Ctx& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n);
    template <bool Forward, std::size_t N>
    static void crypt(const Ctx& ctx, std::uint32_t (&l)[N], std::uint32_t (&r)[N]);
    static void enter(std::uint32_t& l, std::uint32_t& r);
    static void rounds(const Ctx& ctx, std::uint32_t& l, std::uint32_t& r);
    static void leave(const Ctx& ctx, std::uint32_t& l, std::uint32_t& r);
    static void relink(const Ctx&, std::uint32_t& l, std::uint32_t& r) {
        const std::uint32_t t = l;
        l = r;
        r = t;
    }
};

using DesCipher = DesModeTraits<DesContext>;
using TdeaCipher = DesModeTraits<TdeaContext>;

}  // namespace quelvor
