// CMAC over the table-driven AES engine and Triple DES, both in ECB for
// encryption: one key setup per call, then one pass over the message.
#include "cipher/cmac.hpp"

#include <algorithm>
#include <cstring>

#include "cipher/aes.hpp"
#include "cipher/des.hpp"
#include "cipher/modes.hpp"
#include "digest/hash_option.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

inline void xor_into(std::uint8_t* acc, const std::uint8_t* x, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) acc[i] ^= x[i];
}

// The B-byte tag of m message bytes under a context set up for encryption.
// Every whole block but the last is folded into C straight from the message.
template <class Cipher>
void cmac_tag(const typename Cipher::Context& ctx, const std::uint8_t* message, std::size_t m, std::uint8_t* tag) {
    constexpr std::size_t B = Cipher::kBlock;
    std::uint8_t l[B] = {}, k1[B], k2[B], c[B] = {}, last[B] = {};
    Cipher::encrypt_blocks(ctx, l, l, 1);
    cmac_subkeys(k1, k2, l, B);

    const std::size_t n = m == 0 ? 1 : (m + B - 1) / B;
    const std::size_t tail = m - (n - 1) * B;  // 1 to B bytes, or 0 for the empty message
    if (tail == B) {
        std::memcpy(last, message + (n - 1) * B, B);
        xor_into(last, k1, B);
    } else {
        if (tail > 0) std::memcpy(last, message + (n - 1) * B, tail);
        last[tail] = 0x80;
        xor_into(last, k2, B);
    }
    // C goes through the cipher's CBC-MAC, which keeps the round keys and the
    // register at hand from one block to the next: the n - 1 blocks read in
    // place, then M_last.
    Cipher::cbc_mac(ctx, c, message, n - 1);
    Cipher::cbc_mac(ctx, c, last, 1);
    std::memcpy(tag, c, B);

    wipe_bytes(l, B);
    wipe_bytes(k1, B);
    wipe_bytes(k2, B);
    wipe_bytes(c, B);
    wipe_bytes(last, B);
}

template <std::size_t B>
std::int32_t copy_tag(std::uint8_t* out, std::int32_t out_len, std::uint8_t (&tag)[B]) {
    if (out_len > 0) std::memcpy(out, tag, std::min(static_cast<std::size_t>(out_len), B));
    wipe_bytes(tag, B);
    return out_len;
}

}  // namespace

void cmac_subkeys(std::uint8_t* k1, std::uint8_t* k2, const std::uint8_t* l, std::size_t block) {
    const std::uint8_t rb = block == 16 ? 0x87 : 0x1B;
    // Shifts src left by one bit into dst; Rb goes in when the top bit falls
    // out, chosen by a mask rather than a branch on the key-dependent bit.
    auto double_block = [&](std::uint8_t* dst, const std::uint8_t* src) {
        const std::uint8_t carry_mask = static_cast<std::uint8_t>(0u - (src[0] >> 7));
        for (std::size_t i = 0; i + 1 < block; ++i)
            dst[i] = static_cast<std::uint8_t>((src[i] << 1) | (src[i + 1] >> 7));
        dst[block - 1] = static_cast<std::uint8_t>((src[block - 1] << 1) ^ (rb & carry_mask));
    };
    double_block(k1, l);
    double_block(k2, k1);
}

std::int32_t cmac_aes(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* key, std::size_t key_len,
                      const std::uint8_t* message, std::size_t m) {
    AesContext ctx;
    WipeOnExit<AesContext> wipe_ctx(ctx);
    if (const std::int32_t rc = aes_init(ctx, static_cast<std::int32_t>(kModeEcb), key, key_len, nullptr, 1); rc != 0)
        return -rc;
    std::uint8_t tag[kAesBlock];
    cmac_tag<AesCipher>(ctx, message, m, tag);
    return copy_tag(out, out_len, tag);
}

std::int32_t cmac_tdea(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* key,
                       const std::uint8_t* message, std::size_t m) {
    TdeaContext ctx;
    WipeOnExit<TdeaContext> wipe_ctx(ctx);
    if (const std::int32_t rc = tdea_init(ctx, static_cast<std::int32_t>(kModeEcb), key, 1, nullptr); rc != 0)
        return -rc;
    std::uint8_t tag[kDesBlock];
    cmac_tag<TdeaCipher>(ctx, message, m, tag);
    return copy_tag(out, out_len, tag);
}

std::int32_t cmac_by_option(std::uint8_t* out, std::int32_t out_len, const void* message, std::size_t m,
                            const void* key, std::size_t key_len, std::uint32_t options) {
    std::size_t want_key, tag_len;
    switch (options & 0xFFF) {
        case OPT_CMAC_TDEA: want_key = kTdeaKey, tag_len = kDesBlock; break;
        case OPT_CMAC_AES128: want_key = 16, tag_len = kAesBlock; break;
        case OPT_CMAC_AES192: want_key = 24, tag_len = kAesBlock; break;
        case OPT_CMAC_AES256: want_key = 32, tag_len = kAesBlock; break;
        default: return -NOT_SUPPORTED_CODE;
    }
    if (key_len != want_key) return -BAD_KEY_LEN_ERROR;
    const auto* k = static_cast<const std::uint8_t*>(key);
    const auto* msg = static_cast<const std::uint8_t*>(message);
    std::uint8_t tag[16];
    const std::int32_t rc = tag_len == kDesBlock
                                ? cmac_tdea(tag, static_cast<std::int32_t>(tag_len), k, msg, m)
                                : cmac_aes(tag, static_cast<std::int32_t>(tag_len), k, key_len, msg, m);
    const std::int32_t result = rc < 0 ? rc : digest_copy_out(out, out_len, tag, tag_len);
    wipe_bytes(tag, sizeof tag);
    return result;
}

}  // namespace quelvor
