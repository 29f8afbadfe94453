// The digests selected by an option value (options AND 15): one descriptor per
// digest, and the dispatchers behind the HASH_, MAC_ and PBE_ exports.
#pragma once
#include <cstddef>
#include <cstdint>

#include "digest/digest_traits.hpp"
#include "digest/hmac.hpp"

namespace quelvor {

struct DigestEntry {
    std::uint32_t size;   // digest bytes
    std::uint32_t block;  // HMAC block bytes
    bool kdf_prf;         // offered as the PBKDF2 pseudorandom function
    // Streaming over a context of the union.
    void (*init)(DigestContext&);
    void (*update)(DigestContext&, const void*, std::size_t);
    void (*final)(std::uint8_t* out, DigestContext&);
    // The digest of one buffer.
    void (*hash)(std::uint8_t* out, const void* data, std::size_t n);
    // HMAC; all three are null for a digest without HMAC (MD2).
    void (*hmac)(std::uint8_t* out, const void* data, std::size_t n, const void* key, std::size_t key_len);
    void (*hmac_key_setup)(HmacKey&, const void* key, std::size_t key_len);
    void (*hmac_with_key)(std::uint8_t* out, const HmacKey&, const void* data, std::size_t n);
};

inline constexpr std::uint32_t kHashSelectorMask = 15;

// The digest of options AND 15, or null for the invalid values 8 to 15.
const DigestEntry* digest_entry(std::uint32_t options);

// The raw-output rule: with an output and out_len >= 1, copies
// min(out_len, len) bytes and returns that count; otherwise writes nothing and
// returns len.
std::int32_t digest_copy_out(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* result, std::size_t len);

// Each returns the bytes written (or, with a null output or out_len < 1, the
// full length) or a negated error code. data may be null when n is 0.
std::int32_t hash_by_option(std::uint8_t* out, std::int32_t out_len, const void* data, std::size_t n,
                            std::uint32_t options);
// OPT_FILE_TEXT reads the file in text mode. The file is opened before the
// option is examined; a read error gives -READ_ERROR.
std::int32_t hash_file_by_option(std::uint8_t* out, std::int32_t out_len, const char* file_name,
                                 std::uint32_t options);
// HMAC with the digest of options AND 15; MD2 and 8 to 15 give -BAD_FLAG_ERROR.
std::int32_t hmac_by_option(std::uint8_t* out, std::int32_t out_len, const void* data, std::size_t n,
                            const void* key, std::size_t key_len, std::uint32_t options);

}  // namespace quelvor
