// Key wrap over the table-driven AES engine in ECB and Triple DES in CBC.
#include "cipher/keywrap.hpp"

#include <algorithm>
#include <cstring>

#include "cipher/aes.hpp"
#include "cipher/des.hpp"
#include "cipher/modes.hpp"
#include "digest/sha1.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// Starting value of A for aes_key_wrap and the value aes_key_unwrap must arrive back at; this
// comparison is the only integrity check on the AES side, so both directions must share it.
constexpr std::uint8_t kDefaultIv[8] = {0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6};
// Fixed IV of the outer CBC pass. Unlike the random IV of the inner pass it is not carried in the
// output, so wrap and unwrap must use the same bytes.
constexpr std::uint8_t kTdeaSecondIv[8] = {0x4A, 0xDD, 0xA2, 0x2C, 0x79, 0xE8, 0x21, 0x05};
constexpr std::int32_t kTdeaData = 24;
constexpr std::int32_t kTdeaWrapped = 40;

// A ^= t, with t as a 64-bit big-endian number.
void xor_step(std::uint8_t* a, std::uint64_t t) {
    // Works from the last byte up, so t = 258 (0x0102) changes a[7] by 0x02 and a[6] by 0x01.
    for (int k = 7; k >= 0; --k, t >>= 8) a[k] ^= static_cast<std::uint8_t>(t);
}

// Failure of an integrity check: nothing of the candidate key stays behind.
std::int32_t refuse(std::uint8_t* out, std::int32_t out_len) {
    // Callers have already rejected out_len <= 0, so the cast cannot turn a negative length into a
    // huge one.
    wipe_bytes(out, static_cast<std::size_t>(out_len));
    return -DECRYPT_ERROR;
}

// The first 8 bytes of SHA-1 of the 24 key-data bytes.
void tdea_checksum(std::uint8_t* icv, const std::uint8_t* key_data) {
    Sha1Context sha;
    std::uint8_t digest[kSha1Size];
    sha1_init(sha);
    sha1_update(sha, key_data, kTdeaData);
    sha1_final(digest, sha);
    std::memcpy(icv, digest, 8);
    wipe_bytes(digest, sizeof digest);
}

// Triple DES in CBC over n bytes in place, in either direction.
void tdea_cbc(std::uint8_t* data, std::size_t n, const std::uint8_t* kek, const std::uint8_t* iv,
              std::uint32_t encrypt) {
    // Each call builds and wipes its own schedule, so no key state passes between the two passes
    // of a wrap.
    TdeaContext ctx;
    (void)tdea_init(ctx, static_cast<std::int32_t>(kModeCbc), kek, encrypt, iv);  // cannot fail here
    (void)tdea_transform(ctx, data, data, n);
    tdea_wipe(&ctx);
}

}  // namespace

// Makes six passes over the n key-data blocks, chaining them all through A, which ends up as the
// first 8 output bytes.
std::int32_t aes_key_wrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data, std::int32_t data_len,
                          const std::uint8_t* kek, std::size_t kek_len) {
    // The wrapped length must still be a count.
    if (data_len < 16 || data_len % 8 != 0 || data_len > INT32_MAX - 8) return -BAD_LENGTH_ERROR;
    if (out == nullptr || out_len <= 0) return data_len + 8;
    if (out_len < data_len + 8) return -SHORT_BUF_ERROR;
    AesContext ctx;
    // Set up before aes_init so that the early return on a failed init is covered as well.
    WipeOnExit<AesContext> wipe_ctx(ctx);
    if (const std::int32_t rc = aes_init(ctx, static_cast<std::int32_t>(kModeEcb), kek, kek_len, nullptr, 1); rc != 0)
        return -rc;
    const std::size_t n = static_cast<std::size_t>(data_len) / 8;
    std::uint8_t b[16];
    // Must come before any write to out: with data == out the blocks shift up by 8 bytes over
    // themselves, hence memmove.
    std::memmove(out + 8, data, 8 * n);  // R[1] .. R[n]; data may be the output
    std::memcpy(b, kDefaultIv, 8);       // b holds A in its first half throughout
    for (std::uint64_t j = 0; j <= 5; ++j) {
        for (std::size_t i = 1; i <= n; ++i) {
            std::uint8_t* r = out + 8 * i;
            std::memcpy(b + 8, r, 8);
            AesCipher::encrypt_blocks(ctx, b, b, 1);
            // The step number runs from 1 to 6n without a gap: 16 bytes of data give n = 2, so 1,
            // 2 in the first pass and 11, 12 in the last.
            xor_step(b, n * j + i);
            std::memcpy(r, b + 8, 8);
        }
    }
    std::memcpy(out, b, 8);
    wipe_bytes(b, sizeof b);
    return data_len + 8;
}

// Runs the wrap steps backwards, last step first, and accepts the result only if A returns to its
// starting value.
std::int32_t aes_key_unwrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data, std::int32_t data_len,
                            const std::uint8_t* kek, std::size_t kek_len) {
    if (data_len < 24 || data_len % 8 != 0) return -BAD_LENGTH_ERROR;
    if (out == nullptr || out_len <= 0) return data_len - 8;
    if (out_len < data_len - 8) return -SHORT_BUF_ERROR;
    AesContext ctx;
    WipeOnExit<AesContext> wipe_ctx(ctx);
    if (const std::int32_t rc = aes_init(ctx, static_cast<std::int32_t>(kModeEcb), kek, kek_len, nullptr, 0); rc != 0)
        return -rc;
    // One block of the input is A, so 40 wrapped bytes give n = 4 and 32 bytes of key data.
    const std::size_t n = static_cast<std::size_t>(data_len) / 8 - 1;
    std::uint8_t b[16];
    // A has to be saved first: when out == data, the memmove below overwrites these 8 bytes.
    std::memcpy(b, data, 8);
    std::memmove(out, data + 8, 8 * n);
    // The test decrements j before the body, which sees 5 down to 0; a plain j >= 0 would never
    // fail on an unsigned type.
    for (std::uint64_t j = 6; j-- > 0;) {
        for (std::size_t i = n; i >= 1; --i) {
            std::uint8_t* r = out + 8 * (i - 1);
            // The step number comes off before decryption, mirroring the wrap, which adds it after
            // encryption. With n = 2 the first one is 2 * 5 + 2 = 12.
            xor_step(b, n * j + i);
            std::memcpy(b + 8, r, 8);
            AesCipher::decrypt_blocks(ctx, b, b, 1);
            std::memcpy(r, b + 8, 8);
        }
    }
    const bool intact = ct_equal(b, kDefaultIv, 8);
    wipe_bytes(b, sizeof b);
    return intact ? static_cast<std::int32_t>(8 * n) : refuse(out, out_len);
}

std::int32_t tdea_key_wrap_with_iv(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data,
                                   std::int32_t data_len, const std::uint8_t* kek, const std::uint8_t* iv) {
    if (data_len != kTdeaData) return -BAD_LENGTH_ERROR;
    if (out == nullptr || out_len <= 0) return kTdeaWrapped;
    if (out_len < kTdeaWrapped) return -SHORT_BUF_ERROR;
    // Layout before encryption: IV in bytes 0-7, key data in 8-31, checksum in 32-39.
    std::uint8_t w[kTdeaWrapped];
    std::memcpy(w, iv, 8);
    std::memcpy(w + 8, data, kTdeaData);
    tdea_checksum(w + 32, data);                // key data || ICV after the IV
    // The IV stays outside this pass, since the unwrap needs it to undo it; only the outer pass
    // encrypts it.
    tdea_cbc(w + 8, 32, kek, iv, 1);
    // Reverses all 40 bytes singly, not block by block, so the IV ends up last and backwards.
    std::reverse(w, w + kTdeaWrapped);
    tdea_cbc(w, kTdeaWrapped, kek, kTdeaSecondIv, 1);
    std::memcpy(out, w, kTdeaWrapped);  // data may be the output: written last
    wipe_bytes(w, sizeof w);
    return kTdeaWrapped;
}

std::int32_t tdea_key_wrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data, std::int32_t data_len,
                           const std::uint8_t* kek, KeyWrapIvSource draw_iv) {
    if (data_len != kTdeaData) return -BAD_LENGTH_ERROR;
    if (out == nullptr || out_len <= 0) return kTdeaWrapped;
    if (out_len < kTdeaWrapped) return -SHORT_BUF_ERROR;
    std::uint8_t iv[8];
    if (const std::int32_t rc = draw_iv(iv, sizeof iv); rc != 0) return -rc;
    const std::int32_t result = tdea_key_wrap_with_iv(out, out_len, data, data_len, kek, iv);
    wipe_bytes(iv, sizeof iv);
    return result;
}

// Undoes the outer pass, the reversal and the inner pass in a local buffer, so out receives key
// data only after the checksum matches, and data may be the output.
std::int32_t tdea_key_unwrap(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data,
                             std::int32_t data_len, const std::uint8_t* kek) {
    if (data_len != kTdeaWrapped) return -BAD_LENGTH_ERROR;
    if (out == nullptr || out_len < 1) return kTdeaData;
    if (out_len < kTdeaData) return -SHORT_BUF_ERROR;
    std::uint8_t w[kTdeaWrapped], icv[8];
    std::memcpy(w, data, kTdeaWrapped);
    tdea_cbc(w, kTdeaWrapped, kek, kTdeaSecondIv, 0);
    std::reverse(w, w + kTdeaWrapped);
    tdea_cbc(w + 8, 32, kek, w, 0);  // the IV is read before the bytes after it change
    tdea_checksum(icv, w + 8);
    const bool intact = ct_equal(icv, w + 32, 8);
    if (intact) std::memcpy(out, w + 8, kTdeaData);
    wipe_bytes(w, sizeof w);
    wipe_bytes(icv, sizeof icv);
    return intact ? kTdeaData : refuse(out, out_len);
}

std::int32_t key_wrap_by_option(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* data,
                                std::int32_t data_len, const std::uint8_t* kek, std::int32_t kek_len,
                                std::uint32_t options, bool wrap, KeyWrapIvSource draw_iv) {
    std::int32_t want;
    // Only bits 4-7 select the algorithm; 0x1F is treated like 0x10.
    switch (options & 0xF0) {
        case 0x10: want = 24; break;
        case 0x20: want = 16; break;
        case 0x30: want = 24; break;
        case 0x40: want = 32; break;
        default: return -NOT_SUPPORTED_CODE;
    }
    // Also rejects negative lengths, so the later cast to size_t keeps the value.
    if (kek_len != want) return -BAD_KEY_LEN_ERROR;
    // The length cannot tell the ciphers apart, as 0x10 and 0x30 both take 24 bytes, so the branch
    // looks at the option again.
    if ((options & 0xF0) == 0x10)
        return wrap ? tdea_key_wrap(out, out_len, data, data_len, kek, draw_iv)
                    : tdea_key_unwrap(out, out_len, data, data_len, kek);
    const auto n = static_cast<std::size_t>(kek_len);
    return wrap ? aes_key_wrap(out, out_len, data, data_len, kek, n) : aes_key_unwrap(out, out_len, data, data_len, kek, n);
}

}  // namespace quelvor
