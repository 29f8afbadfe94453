// PBKDF2 over the HMAC of any digest of the option table.
#include "digest/pbkdf2.hpp"

#include <cstring>

#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

// Derives output one digest-sized block at a time: pbkdf2 turns the password into a keyed HMAC
// state once, then has pbkdf2_block fill each piece of the output. The blocks share that read-only
// state and one work buffer, in which only the trailing index changes. The index must therefore be
// written before each pbkdf2_block call.
void pbkdf2_block(std::uint8_t* out, const HmacKey& key, const std::uint8_t* work, std::size_t work_len,
                  std::uint32_t count, const DigestEntry& prf) {
    std::uint8_t u[kMaxDigestSize];
    prf.hmac_with_key(u, key, work, work_len);
    std::memcpy(out, u, prf.size);
    for (std::uint32_t j = 2; j <= count; ++j) {
        // u is both message and output; this works because hmac_with_key has absorbed the message
        // before it writes the MAC.
        prf.hmac_with_key(u, key, u, prf.size);
        for (std::size_t b = 0; b < prf.size; ++b) out[b] ^= u[b];
    }
    wipe_bytes(u, sizeof u);
}

std::int32_t pbkdf2(std::uint8_t* out, std::size_t out_len, const std::uint8_t* password, std::size_t password_len,
                    const std::uint8_t* salt, std::size_t salt_len, std::uint32_t count, std::uint32_t options) {
    const DigestEntry* prf = digest_entry(options);
    if (prf == nullptr || !prf->kdf_prf) return BAD_PARAM_ERROR;
    std::memset(out, 0, out_len);

    // The pads of the password are hashed once; every HMAC starts from copies.
    HmacKey key;
    WipeOnExit<HmacKey> wipe_key(key);
    prf->hmac_key_setup(key, password, password_len);

    SecureBuffer work(salt_len + 4);  // salt || block index, most significant byte first
    if (salt_len != 0) std::memcpy(work.data(), salt, salt_len);
    std::uint8_t* index = work.data() + salt_len;

    const std::size_t h_len = prf->size;
    // With a 20-byte digest, out_len 50 gives whole = 2 and rest = 10: three blocks, the last cut
    // to 10 bytes.
    const std::size_t whole = out_len / h_len;
    const std::size_t rest = out_len % h_len;
    for (std::size_t i = 1; i <= whole + (rest != 0 ? 1 : 0); ++i) {
        index[0] = static_cast<std::uint8_t>(i >> 24);
        index[1] = static_cast<std::uint8_t>(i >> 16);
        index[2] = static_cast<std::uint8_t>(i >> 8);
        index[3] = static_cast<std::uint8_t>(i);
        if (i <= whole) {
            pbkdf2_block(out + (i - 1) * h_len, key, work.data(), work.size(), count, *prf);
        } else {
            // pbkdf2_block writes a full h_len bytes, which would run past the end of out, so the
            // short block goes through a local.
            std::uint8_t last[kMaxDigestSize];
            pbkdf2_block(last, key, work.data(), work.size(), count, *prf);
            std::memcpy(out + whole * h_len, last, rest);
            wipe_bytes(last, sizeof last);
        }
    }
    return 0;
}

}  // namespace quelvor
