// Blowfish engine.
#include "cipher/blowfish.hpp"

#include <cstring>

#include "cipher/block64_modes.hpp"
#include "cipher/block_words.hpp"
#include "cipher/modes.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// The value as computed: the compiler may not fold it into the XOR that
// follows in another order (which would put two XORs after the round function).
inline std::uint32_t as_is(std::uint32_t v) {
#if defined(__GNUC__)
    // The template emits no instruction, but the read-write operand makes the compiler assume v
    // changes here, so the XOR that made it must be finished first.
    __asm__("" : "+r"(v));
#endif
    return v;
}

}  // namespace

// Two rounds per step, so the halves trade roles instead of places. Each
// P-array word is XORed into a half while the round function of the other
// half is still being computed, so that only the round function and one XOR
// lie on the path from round to round.
template <bool Forward, std::size_t N>
[[gnu::always_inline]] inline void BlfCipher::crypt(const BlfContext& c, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) {
    // The four S-boxes are addressed as one run of 1024 words, box b starting at 256 * b.
    const std::uint32_t* s = &c.s[0][0];
    const std::uint32_t* p = c.p;
    // The round function; its additions wrap modulo 2^32. For x = 0x01020304 it reads s[1], s[256
    // + 2], s[512 + 3] and s[768 + 4].
    auto f = [s](std::uint32_t x) {
        return ((s[x >> 24] + s[256 + ((x >> 16) & 0xFF)]) ^ s[512 + ((x >> 8) & 0xFF)]) + s[768 + (x & 0xFF)];
    };
    if constexpr (Forward) {
        for (std::size_t j = 0; j < N; ++j) l[j] ^= p[0];
#pragma GCC unroll 8
        // Eight steps of two rounds use p[1] to p[16]. f always reads a half whose own P word is
        // already mixed in: p[0] went into l before the loop, p[1] goes into r in the first line,
        // and so on.
        for (int i = 1; i < 17; i += 2) {
            for (std::size_t j = 0; j < N; ++j) r[j] = as_is(r[j] ^ p[i]) ^ f(l[j]);
            for (std::size_t j = 0; j < N; ++j) l[j] = as_is(l[j] ^ p[i + 1]) ^ f(r[j]);
        }
        // The last P word goes into r, and the halves cross on output, because the loop never
        // swapped them.
        for (std::size_t j = 0; j < N; ++j) {
            const std::uint32_t t = r[j] ^ p[17];
            r[j] = l[j];
            l[j] = t;
        }
    } else {
        // Decryption is the same network with the P words in reverse: p[17] first, then p[16] down
        // to p[1] in the loop, and p[0] at the end.
        for (std::size_t j = 0; j < N; ++j) l[j] ^= p[17];
#pragma GCC unroll 8
        for (int i = 16; i > 0; i -= 2) {
            for (std::size_t j = 0; j < N; ++j) r[j] = as_is(r[j] ^ p[i]) ^ f(l[j]);
            for (std::size_t j = 0; j < N; ++j) l[j] = as_is(l[j] ^ p[i - 1]) ^ f(r[j]);
        }
        for (std::size_t j = 0; j < N; ++j) {
            const std::uint32_t t = r[j] ^ p[0];
            r[j] = l[j];
            l[j] = t;
        }
    }
}

void blf_encrypt_block(const BlfContext& c, std::uint32_t& left, std::uint32_t& right) {
    // crypt works on arrays of N lanes, so a single block travels as arrays of one.
    std::uint32_t l[1] = {left}, r[1] = {right};
    BlfCipher::crypt<true, 1>(c, l, r);
    left = l[0];
    right = r[0];
}

void blf_decrypt_block(const BlfContext& c, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l[1] = {left}, r[1] = {right};
    BlfCipher::crypt<false, 1>(c, l, r);
    left = l[0];
    right = r[0];
}

void blf_key_schedule(BlfContext& c, const std::uint8_t* key, std::size_t key_length) {
    // Both tables are reloaded first, so keying a used context again keeps nothing of the former
    // key.
    std::memcpy(c.p, kBlowfishInitP, sizeof c.p);
    std::memcpy(c.s, kBlowfishInitS, sizeof c.s);
    std::uint32_t w = 0;  // key bytes: wiped below
    // With no key bytes the loop must not run, as it would read key[0]; the pointer may then be
    // null.
    if (key_length > 0) {
        std::size_t k = 0;
        for (std::uint32_t& p : c.p) {
            w = 0;
            for (int b = 0; b < 4; ++b) {
                // Bytes are packed big-endian and k runs on from one P word to the next. A 5-byte
                // key gives P0 bytes 0, 1, 2, 3 and P1 bytes 4, 0, 1, 2.
                w = w << 8 | key[k];
                k = k + 1 == key_length ? 0 : k + 1;
            }
            p ^= w;
        }
    }
    wipe_bytes(&w, sizeof w);
    // The pair is carried through both loops: each encryption takes the previous output as input
    // and uses the entries replaced so far. That makes 9 encryptions for P and 512 for S, in an
    // order that cannot be changed or run in parallel.
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        blf_encrypt_block(c, l, r);
        c.p[i] = l;
        c.p[i + 1] = r;
    }
    for (auto& box : c.s) {
        for (int i = 0; i < 256; i += 2) {
            blf_encrypt_block(c, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

// Blocks are independent here and no register is involved. Both words of a block are read before
// either is written, so in and out may be the same buffer.
template <bool Encrypt>
static void blf_run(const BlfContext& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, in += kBlfBlock, out += kBlfBlock) {
        std::uint32_t l = load_be32(in), r = load_be32(in + 4);
        if constexpr (Encrypt) blf_encrypt_block(c, l, r);
        else blf_decrypt_block(c, l, r);
        store_be32(out, l);
        store_be32(out + 4, r);
    }
}

void BlfCipher::encrypt_blocks(const BlfContext& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    blf_run<true>(c, in, out, n);
}

void BlfCipher::decrypt_blocks(const BlfContext& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    blf_run<false>(c, in, out, n);
}

void BlfCipher::whole_blocks(BlfContext& c, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    // Unlike the two functions above, this follows the mode in the context and, outside ECB,
    // stores the advanced register back in it.
    block64_whole_blocks<BlfCipher>(c, out, in, n);
}

std::int32_t blf_ecb(const BlfContext& c, std::uint8_t* output, const std::uint8_t* input, std::size_t length,
                     bool encrypt) {
    // Checked before anything is written: 12 bytes are refused whole, not cut to 8. A length of
    // zero passes and does nothing.
    if (length % kBlfBlock != 0) return BAD_LENGTH_ERROR;
    if (encrypt) blf_run<true>(c, input, output, length / kBlfBlock);
    else blf_run<false>(c, input, output, length / kBlfBlock);
    return 0;
}

std::int32_t blf_init(BlfContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                      std::uint32_t encrypt, const std::uint8_t* iv) {
    // The key length is judged before the mode and the IV.
    if (key_length > kBlfMaxKey) return BAD_KEY_LEN_ERROR;
    // The mode and IV are judged before the key pointer, so a bad mode together with a null key
    // reports the mode error.
    if (const std::int32_t rc = mode_setup<BlfCipher>(ctx, mode, iv, encrypt); rc != 0) return rc;
    // A null key of length zero gets through, since the schedule then reads no key bytes.
    if (key == nullptr && key_length > 0) return BAD_KEY_ERROR;
    blf_key_schedule(ctx, key, key_length);
    return 0;
}

std::int32_t blf_transform(BlfContext& ctx, std::uint8_t* output, const std::uint8_t* input, std::size_t length) {
    return mode_transform<BlfCipher>(ctx, output, input, length);
}

void blf_wipe(BlfContext* ctx) {
    if (ctx != nullptr) wipe_object(*ctx);
}

}  // namespace quelvor
