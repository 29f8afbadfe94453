// The table-driven AES engine: 128-bit blocks, 128-, 192- and 256-bit keys,
// 32-bit lookup tables, all five modes through the mode layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvor {

struct AesContext {
    std::uint32_t encrypt;         // nonzero = encrypt
    std::uint32_t mode;            // kModeEcb ... kModeCtr
    std::uint64_t key_bits;        // 128, 192 or 256
    std::uint32_t round_keys[60];  // 4 (Nr + 1) words used; the inverse form for ECB/CBC decryption
    std::int32_t rounds;           // Nr: 10, 12 or 14
    std::uint8_t chain[16];        // IV or counter block
};

inline constexpr std::size_t kAesBlock = 16;

// Fills the context for one mode (0-4) and direction. Returns 0, BAD_IV_ERROR
// for modes 1-4 without an IV, BAD_MODE_ERROR for a mode outside 0-4 and
// BAD_KEY_LEN_ERROR for a key length (bytes) other than 16, 24 or 32.
std::int32_t aes_init(AesContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                      const std::uint8_t* iv, std::uint32_t encrypt);
// The context's mode over length bytes; out may equal in.
std::int32_t aes_transform(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length);
// Zero-fills the context; a null context is ignored.
void aes_wipe(AesContext* ctx);

// Key schedules: the encryption round keys, and the round keys of the
// equivalent inverse cipher. Both return Nr (0 for a key length other than
// 128, 192 or 256 bits, with nothing written).
int aes_expand_key(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
int aes_expand_dec_key(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
// The Nr + 1 round keys (four words each) in reverse order, in place: the
// first step of every engine's inverse schedule.
void aes_reverse_round_keys(std::uint32_t* round_keys, int nr);

// One 16-byte block of the portable engine; in and out may be the same block.
void aes_encrypt_block(const std::uint32_t* round_keys, int rounds, const std::uint8_t* in, std::uint8_t* out);
void aes_decrypt_block(const std::uint32_t* round_keys, int rounds, const std::uint8_t* in, std::uint8_t* out);

// The engine behind aes_init and aes_transform. The portable one comes first;
// faster ones for this CPU follow. One is chosen at load (the fastest usable),
// or at the first use if that comes earlier; tests may choose another. Every
// engine gives the same results and the same context contents.
struct AesImpl {
    const char* name;
    bool (*usable)();
    // The key schedules, with the results of aes_expand_key and
    // aes_expand_dec_key (round keys as big-endian words).
    int (*expand_key)(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
    int (*expand_dec_key)(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
    // Runs of n blocks under a context's round keys (the decryption form for
    // decrypt_blocks); in and out are the same buffer or do not overlap.
    void (*encrypt_blocks)(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
    void (*decrypt_blocks)(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
    // n whole blocks in the context's mode and direction, carrying the
    // register on, as the mode layer defines them; in and out as above.
    void (*whole_blocks)(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
    // CBC-MAC under encryption round keys: for each of n blocks the 16-byte
    // register mac becomes E(mac xor block); nothing else is written (n may
    // be 0, and in is then not read).
    void (*cbc_mac)(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n);
    // GCM's counter mode under encryption round keys: the first 12 bytes of
    // the 16-byte counter block j0 stay, the last four count big-endian modulo
    // 2^32. ctr32_start writes E(j0) and fills `cache`, four words the engine
    // may keep for the message (the portable one: the counter-independent part
    // of round 1). ctr32_xor then XORs the keystream of the counters first,
    // first + 1, ... into length bytes of in, writing out (out may equal in);
    // a last partial block takes one whole keystream block.
    void (*ctr32_start)(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0, std::uint32_t* cache);
    void (*ctr32_xor)(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t* cache, std::uint32_t first,
                      const std::uint8_t* in, std::uint8_t* out, std::size_t length);
};
std::span<const AesImpl> aes_impls();
const AesImpl& aes_impl();
// False, and nothing changed, when this CPU cannot run it.
bool aes_impl_select(const AesImpl& impl);
void aes_impl_select_best();

// The constant-time portable engine (aes_ct.cpp): bitsliced rounds, key
// schedules without lookups. Chosen where the CPU lacks AES-NI; the
// table-driven engine stays first as the reference, chosen only by tests and
// benchmarks.
int aes_ct_expand_key(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
int aes_ct_expand_dec_key(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
void aes_ct_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
void aes_ct_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
void aes_ct_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
void aes_ct_cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n);
void aes_ct_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0, std::uint32_t* cache);
void aes_ct_ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t* cache, std::uint32_t first,
                      const std::uint8_t* in, std::uint8_t* out, std::size_t length);

// The AES-NI engines (aes_ni.cpp: one block per register; aes_vaes.cpp: two
// per register with VAES and AVX2). Their usable() tells whether this CPU runs
// them.
bool aes_ni_usable();
int aes_ni_expand_key(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
int aes_ni_expand_dec_key(std::uint32_t* round_keys, const std::uint8_t* key, int key_bits);
void aes_ni_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
void aes_ni_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
void aes_ni_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
void aes_ni_cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n);
void aes_ni_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0, std::uint32_t* cache);
void aes_ni_ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t* cache, std::uint32_t first,
                      const std::uint8_t* in, std::uint8_t* out, std::size_t length);
bool aes_vaes_usable();
void aes_vaes_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
void aes_vaes_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
void aes_vaes_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
void aes_vaes_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0, std::uint32_t* cache);
void aes_vaes_ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t* cache, std::uint32_t first,
                        const std::uint8_t* in, std::uint8_t* out, std::size_t length);

// The mode layer's view of the engine: whole blocks go to the engine's own
// mode loops, single blocks (a partial last block) to its block runs, CMAC's
// chain to its CBC-MAC.
struct AesCipher {
    using Context = AesContext;
    static constexpr std::size_t kBlock = kAesBlock;
    static void encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        aes_impl().encrypt_blocks(ctx, in, out, n);
    }
    static void decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        aes_impl().decrypt_blocks(ctx, in, out, n);
    }
    static void whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
        aes_impl().whole_blocks(ctx, out, in, n);
    }
    static void cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
        aes_impl().cbc_mac(ctx, mac, in, n);
    }
};

// The AES known-answer test of the power-up driver: the SP 800-38A ECB and CBC
// vectors for the three key lengths in both directions. 0 when all twelve
// match, -1 otherwise.
int aes_self_test();

}  // namespace quelvor
