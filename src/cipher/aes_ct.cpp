// The constant-time portable AES engine: the bitsliced round of bitslice.hpp
// on eight blocks at once (four in each half of two-wide words), four when
// fewer are left, and the key schedules with the S-box circuit and
// InvMixColumns by arithmetic. The context's round keys are the same
// big-endian words the table-driven engine writes; each call turns them into
// planes once. No address and no branch depends on the key or the data.
//
// Modes that chain one block into the next (CBC, CFB and OFB encryption,
// CMAC) give the engine one block at a time, which costs nearly as much as
// four.
#include <cstring>

#include "cipher/aes.hpp"
#include "cipher/bitslice.hpp"
#include "cipher/block_words.hpp"
#include "cipher/modes.hpp"
#include "err/memory.hpp"
#include "err/vector_wipe.hpp"

namespace quelvor {

namespace {

namespace bs = bitslice;

constexpr std::uint32_t kRcon[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x10000000,
                                     0x20000000, 0x40000000, 0x80000000, 0x1B000000, 0x36000000};

// SubWord on a big-endian key word (the S-box acts on each byte alike).
std::uint32_t sub_word_be(std::uint32_t w) { return bs::sub_word(w); }

std::uint32_t byte_swap(std::uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

// The round keys as planes, and the rest of a context the mode layer reads.
struct SlicedContext {
    std::uint32_t encrypt;
    std::uint32_t mode;
    int rounds;
    bs::KeyPlanes keys[15];
    std::uint8_t chain[16];
};

void slice_keys(SlicedContext& s, const AesContext& ctx) {
    s.encrypt = ctx.encrypt;
    s.mode = ctx.mode;
    s.rounds = ctx.rounds;
    std::uint8_t bytes[16];
    for (int r = 0; r <= ctx.rounds; ++r) {
        for (int c = 0; c < 4; ++c) store_be32(bytes + 4 * c, ctx.round_keys[4 * r + c]);
        bs::slice_key<4>(s.keys[r], bytes);
    }
    wipe_bytes(bytes, sizeof bytes);
}

// The mode layer's cipher over a sliced context. Decryption runs under the
// schedule of the equivalent inverse cipher, as the context holds it.
struct SlicedAes {
    using Context = SlicedContext;
    static constexpr std::size_t kBlock = kAesBlock;
    static void encrypt_blocks(const SlicedContext& s, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        bs::run_blocks<4, bs::Direction::encrypt>(s.keys, s.rounds, out, in, n);
    }
    static void decrypt_blocks(const SlicedContext& s, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        bs::run_blocks<4, bs::Direction::decrypt_equivalent>(s.keys, s.rounds, out, in, n);
    }
};

}  // namespace

int aes_ct_expand_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    const int nr = key_bits == 128 ? 10 : key_bits == 192 ? 12 : key_bits == 256 ? 14 : 0;
    if (nr == 0) return 0;
    const int nk = key_bits / 32, total = 4 * (nr + 1);
    for (int i = 0; i < nk; ++i) rk[i] = load_be32(key + 4 * i);
    for (int i = nk; i < total; ++i) {
        std::uint32_t t = rk[i - 1];
        if (i % nk == 0) t = sub_word_be((t << 8) | (t >> 24)) ^ kRcon[i / nk - 1];
        else if (nk == 8 && i % nk == 4) t = sub_word_be(t);
        rk[i] = rk[i - nk] ^ t;
    }
    // The compiler may move key words through the vector registers; none is
    // left there (err/vector_wipe.hpp), here or after the entries below.
    wipe_vector_registers_sse();
    return nr;
}

// The round keys in reverse order, InvMixColumns on all but the first and
// the last (a big-endian word is a column with row 0 in its top byte).
int aes_ct_expand_dec_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    const int nr = aes_ct_expand_key(rk, key, key_bits);
    if (nr == 0) return 0;
    aes_reverse_round_keys(rk, nr);
    for (int i = 4; i < 4 * nr; ++i) rk[i] = byte_swap(bs::inv_mix_column(byte_swap(rk[i])));
    wipe_vector_registers_sse();
    return nr;
}

void aes_ct_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    SlicedContext s;
    slice_keys(s, ctx);
    SlicedAes::encrypt_blocks(s, in, out, n);
    wipe_vector_registers_sse();  // before the calls that could save them
    wipe_object(s);
}

void aes_ct_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    SlicedContext s;
    slice_keys(s, ctx);
    SlicedAes::decrypt_blocks(s, in, out, n);
    wipe_vector_registers_sse();  // before the calls that could save them
    wipe_object(s);
}

void aes_ct_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    SlicedContext s;
    slice_keys(s, ctx);
    std::memcpy(s.chain, ctx.chain, sizeof s.chain);
    std::uint8_t scratch[mode_detail::kRunBlocks * kAesBlock];
    mode_detail::whole_blocks<SlicedAes>(s, out, in, n, scratch);
    std::memcpy(ctx.chain, s.chain, sizeof s.chain);
    wipe_vector_registers_sse();  // before the calls that could save them
    wipe_bytes(scratch, sizeof scratch);
    wipe_object(s);
}

void aes_ct_cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    if (n == 0) return;
    SlicedContext s;
    slice_keys(s, ctx);
    for (; n > 0; --n, in += kAesBlock) {
        mode_detail::xor_bytes(mac, mac, in, kAesBlock);
        SlicedAes::encrypt_blocks(s, mac, mac, 1);
    }
    wipe_vector_registers_sse();  // before the calls that could save them
    wipe_object(s);
}

// GCM's counter mode: groups of counter blocks enciphered together. The
// engine keeps nothing in the cache.
void aes_ct_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0, std::uint32_t* cache) {
    aes_ct_encrypt_blocks(ctx, j0, e_j0, 1);
    for (int i = 0; i < 4; ++i) cache[i] = 0;
}

void aes_ct_ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, const std::uint32_t*, std::uint32_t first,
                      const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    if (length == 0) return;
    SlicedContext s;
    slice_keys(s, ctx);
    constexpr std::size_t kGroup = mode_detail::kRunBlocks;
    std::uint8_t k[kGroup * kAesBlock];
    std::uint32_t counter = first;  // wraps modulo 2^32
    while (length > 0) {
        const std::size_t bytes = length < sizeof k ? length : sizeof k;
        const std::size_t blocks = (bytes + kAesBlock - 1) / kAesBlock;
        for (std::size_t b = 0; b < blocks; ++b, ++counter) {
            std::memcpy(k + b * kAesBlock, j0, 12);
            store_be32(k + b * kAesBlock + 12, counter);
        }
        SlicedAes::encrypt_blocks(s, k, k, blocks);
        mode_detail::xor_bytes(out, in, k, bytes);
        in += bytes;
        out += bytes;
        length -= bytes;
    }
    wipe_vector_registers_sse();  // before the calls that could save them
    wipe_bytes(k, sizeof k);
    wipe_object(s);
}

}  // namespace quelvor
