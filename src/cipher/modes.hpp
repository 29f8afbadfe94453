// The mode layer of every block cipher: ECB, CBC, CFB (full-block feedback),
// OFB and CTR, written once and instantiated per cipher, plus the padded file
// streams of the File and FileHex functions.
//
// What a cipher provides to use it, as a traits type C:
//   using Context = ...;             a plain record with at least
//       std::uint32_t encrypt;       nonzero = encrypt
//       std::uint32_t mode;          kModeEcb ... kModeCtr
//       std::uint8_t chain[kBlock];  the chaining register (IV or counter block)
//   static constexpr std::size_t kBlock;   the block length B in bytes
//   static void encrypt_blocks(const Context&, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
//   static void decrypt_blocks(const Context&, const std::uint8_t* in, std::uint8_t* out, std::size_t n);
//       runs of n whole blocks under the context's schedule; in and out are
//       either the same buffer or do not overlap.
// The cipher's own init builds the schedule: the decryption schedule only when
// mode_wants_decrypt_schedule() says so (CFB, OFB and CTR run the forward
// cipher in both directions), after mode_setup() has stored flag, mode and IV.
// Runs are handed to the cipher as long as the mode allows (ECB, CTR, CBC
// decryption, CFB decryption), so an engine may keep several blocks in flight.
// A cipher may also take over the loops of whole blocks (has_whole_blocks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

inline constexpr std::uint32_t kModeEcb = 0;
inline constexpr std::uint32_t kModeCbc = 1;
inline constexpr std::uint32_t kModeCfb = 2;
inline constexpr std::uint32_t kModeOfb = 3;
inline constexpr std::uint32_t kModeCtr = 4;

// The mode number of a mode string, from its first three letters in either
// case ("cbc", "CTRX", "CFB8" = full-block CFB), or -1. A null text gives -1.
std::int32_t parse_mode(const char* text);

// ECB and CBC decryption need the inverse cipher; every other case runs the
// forward one.
inline bool mode_wants_decrypt_schedule(std::int32_t mode, std::uint32_t encrypt) {
    return encrypt == 0 && (mode == static_cast<std::int32_t>(kModeEcb) || mode == static_cast<std::int32_t>(kModeCbc));
}

// Stores the flag and the mode and loads the IV into the register. A mode
// other than ECB without an IV is BAD_IV_ERROR (checked first, so an unknown
// mode without an IV reports the IV); a mode outside 0-4 is BAD_MODE_ERROR.
template <class C>
std::int32_t mode_setup(typename C::Context& ctx, std::int32_t mode, const std::uint8_t* iv, std::uint32_t encrypt) {
    if (mode != static_cast<std::int32_t>(kModeEcb) && iv == nullptr) return BAD_IV_ERROR;
    if (mode < 0 || mode > static_cast<std::int32_t>(kModeCtr)) return BAD_MODE_ERROR;
    ctx.encrypt = encrypt;
    ctx.mode = static_cast<std::uint32_t>(mode);
    if (mode == static_cast<std::int32_t>(kModeEcb)) std::memset(ctx.chain, 0, C::kBlock);
    else std::memcpy(ctx.chain, iv, C::kBlock);
    return 0;
}

namespace mode_detail {

// Blocks handed to the cipher in one run where the mode lets them go together.
inline constexpr std::size_t kRunBlocks = 16;

inline void xor_bytes(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
}

// The whole register is one big-endian counter: the carry runs into the
// leading bytes and all FF wraps to all 00.
template <std::size_t B>
void counter_increment(std::uint8_t* r) {
    for (std::size_t i = B; i-- > 0;)
        if (++r[i] != 0) return;
}

// Calls run(out, in, n) over runs of at most kRunBlocks blocks of B bytes.
template <std::size_t B, class Run>
void for_runs(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, Run&& run) {
    while (blocks > 0) {
        const std::size_t n = blocks < kRunBlocks ? blocks : kRunBlocks;
        run(out, in, n);
        in += n * B;
        out += n * B;
        blocks -= n;
    }
}

template <class C>
void ecb(const typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    if (ctx.encrypt) C::encrypt_blocks(ctx, in, out, blocks);
    else C::decrypt_blocks(ctx, in, out, blocks);
}

template <class C>
void cbc_encrypt(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    constexpr std::size_t B = C::kBlock;
    for (std::size_t i = 0; i < blocks; ++i, in += B, out += B) {
        xor_bytes(ctx.chain, ctx.chain, in, B);
        C::encrypt_blocks(ctx, ctx.chain, ctx.chain, 1);
        std::memcpy(out, ctx.chain, B);  // CBC keeps the last ciphertext block as the next IV
    }
}

// The ciphertext of a run is decrypted into a scratch run first; going from
// the last block back to the first, every plain block is written only after
// the ciphertext block it needs as its IV has been read, so in == out works.
template <class C>
void cbc_decrypt(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                 std::uint8_t* scratch) {
    constexpr std::size_t B = C::kBlock;
    for_runs<B>(out, in, blocks, [&](std::uint8_t* o, const std::uint8_t* i, std::size_t n) {
        C::decrypt_blocks(ctx, i, scratch, n);
        std::uint8_t next[B];
        std::memcpy(next, i + (n - 1) * B, B);
        for (std::size_t k = n; k-- > 1;) xor_bytes(o + k * B, scratch + k * B, i + (k - 1) * B, B);
        xor_bytes(o, scratch, ctx.chain, B);
        std::memcpy(ctx.chain, next, B);
    });
}

template <class C>
void cfb_encrypt(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    constexpr std::size_t B = C::kBlock;
    for (std::size_t i = 0; i < blocks; ++i, in += B, out += B) {
        C::encrypt_blocks(ctx, ctx.chain, ctx.chain, 1);
        xor_bytes(ctx.chain, ctx.chain, in, B);  // the register becomes the ciphertext block
        std::memcpy(out, ctx.chain, B);
    }
}

// In decryption every keystream block comes from known ciphertext, so a whole
// run is enciphered at once: the register, then the run's ciphertext but its last.
template <class C>
void cfb_decrypt(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                 std::uint8_t* scratch) {
    constexpr std::size_t B = C::kBlock;
    for_runs<B>(out, in, blocks, [&](std::uint8_t* o, const std::uint8_t* i, std::size_t n) {
        std::memcpy(scratch, ctx.chain, B);
        std::memcpy(scratch + B, i, (n - 1) * B);
        std::memcpy(ctx.chain, i + (n - 1) * B, B);
        C::encrypt_blocks(ctx, scratch, scratch, n);
        xor_bytes(o, i, scratch, n * B);
    });
}

template <class C>
void ofb(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    constexpr std::size_t B = C::kBlock;
    for (std::size_t i = 0; i < blocks; ++i, in += B, out += B) {
        C::encrypt_blocks(ctx, ctx.chain, ctx.chain, 1);
        xor_bytes(out, in, ctx.chain, B);
    }
}

template <class C>
void ctr(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
         std::uint8_t* scratch) {
    constexpr std::size_t B = C::kBlock;
    for_runs<B>(out, in, blocks, [&](std::uint8_t* o, const std::uint8_t* i, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            std::memcpy(scratch + k * B, ctx.chain, B);
            counter_increment<B>(ctx.chain);
        }
        C::encrypt_blocks(ctx, scratch, scratch, n);
        xor_bytes(o, i, scratch, n * B);
    });
}

// A cipher may bring its own loops for whole blocks of every mode (an engine
// that keeps its round keys in registers across a run):
//   static void whole_blocks(Context&, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
// with the results of whole_blocks below.
template <class C>
concept has_whole_blocks = requires(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in) {
    C::whole_blocks(ctx, out, in, std::size_t{1});
};

// Whole blocks of any mode; the length is a multiple of B.
template <class C>
void whole_blocks(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                  std::uint8_t* scratch) {
    switch (ctx.mode) {
        case kModeEcb: ecb<C>(ctx, out, in, blocks); break;
        case kModeCbc:
            if (ctx.encrypt) cbc_encrypt<C>(ctx, out, in, blocks);
            else cbc_decrypt<C>(ctx, out, in, blocks, scratch);
            break;
        case kModeCfb:
            if (ctx.encrypt) cfb_encrypt<C>(ctx, out, in, blocks);
            else cfb_decrypt<C>(ctx, out, in, blocks, scratch);
            break;
        case kModeOfb: ofb<C>(ctx, out, in, blocks); break;
        default: ctr<C>(ctx, out, in, blocks, scratch); break;
    }
}

}  // namespace mode_detail

// Applies the context's mode to length bytes, carrying the register on to the
// next call; out may equal in. ECB and CBC need a multiple of B (else
// BAD_LENGTH_ERROR and nothing written). CFB, OFB and CTR take any length: a
// last partial block of r bytes is processed as a whole zero-padded block of
// which r bytes are written, so the register moves one whole step. After a
// partial CFB block both directions keep the same register, the r ciphertext
// bytes followed by the unused keystream bytes, so a stream that goes on still
// decrypts to its plaintext.
template <class C>
std::int32_t mode_transform(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    constexpr std::size_t B = C::kBlock;
    if (ctx.mode > kModeCtr) return BAD_MODE_ERROR;
    const std::size_t blocks = length / B, rest = length % B;
    if ((ctx.mode == kModeEcb || ctx.mode == kModeCbc) && rest != 0) return BAD_LENGTH_ERROR;
    if (length == 0) return 0;
    if (blocks > 0) {
        if constexpr (mode_detail::has_whole_blocks<C>) {
            C::whole_blocks(ctx, out, in, blocks);
        } else {
            std::uint8_t scratch[mode_detail::kRunBlocks * B];
            mode_detail::whole_blocks<C>(ctx, out, in, blocks, scratch);
            wipe_bytes(scratch, sizeof scratch);
        }
    }
    if (rest > 0) {
        in += blocks * B;
        out += blocks * B;
        std::uint8_t k[B];  // the keystream block
        std::memcpy(k, ctx.chain, B);
        C::encrypt_blocks(ctx, k, k, 1);
        switch (ctx.mode) {
            case kModeCfb:
                // The ciphertext bytes (the input when decrypting, read before
                // an in-place output overwrites them; the output when
                // encrypting) replace the first r keystream bytes.
                std::memcpy(ctx.chain, k, B);
                if (!ctx.encrypt) std::memcpy(ctx.chain, in, rest);
                mode_detail::xor_bytes(out, in, k, rest);
                if (ctx.encrypt) std::memcpy(ctx.chain, out, rest);
                break;
            case kModeOfb:
                std::memcpy(ctx.chain, k, B);
                mode_detail::xor_bytes(out, in, k, rest);
                break;
            default:
                mode_detail::counter_increment<B>(ctx.chain);
                mode_detail::xor_bytes(out, in, k, rest);
                break;
        }
        wipe_bytes(k, sizeof k);
    }
    return 0;
}

// ---- File streams ----------------------------------------------------------
// Files pass in chunks of 4096 bytes, a multiple of every block length. ECB and
// CBC pad with B - (L mod B) bytes of that value (1 to B bytes, a whole block
// when L is a multiple of B) and check and remove the padding when decrypting;
// CFB, OFB and CTR keep the length. A read error is READ_ERROR, never taken as
// the end of the file. On an error the caller deletes the output file.

inline constexpr std::size_t kFileChunk = 4096;

template <class Context>
using ModeTransform = std::int32_t (*)(Context&, std::uint8_t*, const std::uint8_t*, std::size_t);

namespace mode_detail {

inline bool padded_mode(std::uint32_t mode) { return mode == kModeEcb || mode == kModeCbc; }

// The padding length of a decrypted stretch ending at end, or 0 when the
// padding is malformed (0, above B, or bytes that differ); without an early
// exit, so the time does not tell which byte was wrong.
inline std::size_t padding_length(const std::uint8_t* end, std::size_t block) {
    const std::size_t p = end[-1];
    unsigned bad = static_cast<unsigned>(p == 0) | static_cast<unsigned>(p > block);
    for (std::size_t i = 2; i <= block; ++i) {
        const unsigned in_pad = 0u - static_cast<unsigned>(i <= p);
        bad |= in_pad & static_cast<unsigned>(end[-static_cast<std::ptrdiff_t>(i)] ^ p);
    }
    return bad == 0 ? p : 0;
}

}  // namespace mode_detail

template <class Context>
std::int32_t file_encrypt_stream(Context& ctx, platform::InputFile& input, platform::OutputFile& output,
                                 ModeTransform<Context> transform, std::size_t block) {
    std::uint8_t buf[kFileChunk];
    std::uint8_t last[32];
    std::int32_t rc = 0;
    std::size_t n;
    while ((n = input.read(buf, kFileChunk)) == kFileChunk) {
        if ((rc = transform(ctx, buf, buf, n)) != 0) break;
        if (!output.write(buf, n)) {
            rc = WRITE_ERROR;
            break;
        }
    }
    if (rc == 0 && input.failed()) rc = READ_ERROR;
    if (rc == 0) {
        if (mode_detail::padded_mode(ctx.mode)) {
            const std::size_t r = n % block, whole = n - r;
            if (whole > 0) {
                rc = transform(ctx, buf, buf, whole);
                if (rc == 0 && !output.write(buf, whole)) rc = WRITE_ERROR;
            }
            if (rc == 0) {
                std::memcpy(last, buf + whole, r);
                std::memset(last + r, static_cast<int>(block - r), block - r);
                rc = transform(ctx, last, last, block);
                if (rc == 0 && !output.write(last, block)) rc = WRITE_ERROR;
            }
        } else if (n > 0) {
            rc = transform(ctx, buf, buf, n);
            if (rc == 0 && !output.write(buf, n)) rc = WRITE_ERROR;
        }
    }
    wipe_bytes(buf, sizeof buf);
    wipe_bytes(last, sizeof last);
    return rc;
}

// The last full chunk is held back one step so that its padding can be removed.
template <class Context>
std::int32_t file_decrypt_stream(Context& ctx, platform::InputFile& input, platform::OutputFile& output,
                                 ModeTransform<Context> transform, std::size_t block) {
    std::uint8_t in[kFileChunk];
    std::uint8_t held[kFileChunk];
    bool holding = false;
    std::int32_t rc = 0;
    std::size_t n;
    while ((n = input.read(in, kFileChunk)) == kFileChunk) {
        if (holding && !output.write(held, kFileChunk)) {
            rc = WRITE_ERROR;
            break;
        }
        if ((rc = transform(ctx, held, in, n)) != 0) break;
        holding = true;
    }
    if (rc == 0 && input.failed()) rc = READ_ERROR;
    if (rc == 0) {
        if (mode_detail::padded_mode(ctx.mode)) {
            if (!holding && n < block) rc = TOO_SHORT_ERROR;
            else if (n % block != 0) rc = BAD_LENGTH_ERROR;
            std::size_t stretch = kFileChunk;  // the held chunk is the last one when n is 0
            if (rc == 0 && n > 0) {
                if (holding && !output.write(held, kFileChunk)) rc = WRITE_ERROR;
                else rc = transform(ctx, held, in, n);
                stretch = n;
            }
            if (rc == 0) {
                const std::size_t p = mode_detail::padding_length(held + stretch, block);
                if (p == 0) rc = DECRYPT_ERROR;
                else if (stretch > p && !output.write(held, stretch - p)) rc = WRITE_ERROR;
            }
        } else {
            if (holding && !output.write(held, kFileChunk)) rc = WRITE_ERROR;
            if (rc == 0 && n > 0) {
                rc = transform(ctx, held, in, n);
                if (rc == 0 && !output.write(held, n)) rc = WRITE_ERROR;
            }
        }
    }
    wipe_bytes(in, sizeof in);
    wipe_bytes(held, sizeof held);
    return rc;
}

}  // namespace quelvor
