// The digest descriptor table and the dispatchers over it.
#include "digest/hash_option.hpp"

#include <algorithm>
#include <cstring>

#include "digest/file_absorb.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// The any_ functions give every digest the same signature, so one table can hold them. This one
// resets the union member that D names before the core's own init; update and final must then be
// called for the same D.
template <class D>
void any_init(DigestContext& c) {
    c.*D::member = typename D::Context{};
    D::init(c.*D::member);
}

template <class D>
void any_update(DigestContext& c, const void* data, std::size_t n) {
    // An empty chunk is skipped, so null data with n 0 never reaches the core. The digest is
    // unaffected.
    if (n != 0) D::update(c.*D::member, data, n);
}

// Writes the full D::kSize bytes whatever the caller finally wants, so out must have that room;
// shortening is left to digest_copy_out.
template <class D>
void any_final(std::uint8_t* out, DigestContext& c) {
    D::final(out, c.*D::member);
}

// Uses the digest's own context type instead of the union, since D is known here, and applies the
// same rule for n 0.
template <class D>
void any_hash(std::uint8_t* out, const void* data, std::size_t n) {
    typename D::Context c;
    D::init(c);
    if (n != 0) D::update(c, data, n);
    D::final(out, c);
}

// kdf_prf is passed separately because having HMAC does not imply being offered to PBKDF2: MD5 and
// RMD160 have the first but not the second.
template <class D>
constexpr DigestEntry entry_with_hmac(bool kdf_prf) {
    return {D::kSize,      D::kBlock, kdf_prf, &any_init<D>,       &any_update<D>,
            &any_final<D>, &any_hash<D>, &hmac<D>, &hmac_key_setup<D>, &hmac_with_key<D>};
}

// The three null pointers mark the absence of HMAC, so a caller must test them before calling, as
// hmac_by_option does.
template <class D>
constexpr DigestEntry entry_without_hmac() {
    return {D::kSize,      D::kBlock,    false,   &any_init<D>, &any_update<D>,
            &any_final<D>, &any_hash<D>, nullptr, nullptr,      nullptr};
}

// Indexed by the option values OPT_HASH_SHA1 (0) to OPT_HASH_RMD160 (7).
constexpr DigestEntry kDigests[8] = {
    entry_with_hmac<Sha1Traits>(true),     // OPT_HASH_SHA1
    entry_with_hmac<Md5Traits>(false),     // OPT_HASH_MD5
    entry_without_hmac<Md2Traits>(),       // OPT_HASH_MD2
    entry_with_hmac<Sha256Traits>(true),   // OPT_HASH_SHA256
    entry_with_hmac<Sha384Traits>(true),   // OPT_HASH_SHA384
    entry_with_hmac<Sha512Traits>(true),   // OPT_HASH_SHA512
    entry_with_hmac<Sha224Traits>(true),   // OPT_HASH_SHA224
    entry_with_hmac<Rmd160Traits>(false),  // OPT_HASH_RMD160
};

// The table is indexed by position alone, so a renumbered option would silently select another
// digest. This check turns that into a compile error.
static_assert(OPT_HASH_SHA1 == 0 && OPT_HASH_MD5 == 1 && OPT_HASH_MD2 == 2 && OPT_HASH_SHA256 == 3 &&
              OPT_HASH_SHA384 == 4 && OPT_HASH_SHA512 == 5 && OPT_HASH_SHA224 == 6 && OPT_HASH_RMD160 == 7);

}  // namespace

const DigestEntry* digest_entry(std::uint32_t options) {
    // Masking drops the flag bits above the low four, so a selector of 5 finds SHA-512 whatever
    // flags accompany it.
    const std::uint32_t selector = options & kHashSelectorMask;
    return selector < 8 ? &kDigests[selector] : nullptr;
}

std::int32_t digest_copy_out(std::uint8_t* out, std::int32_t out_len, const std::uint8_t* result, std::size_t len) {
    // Testing out_len before the cast below keeps a negative value from turning into a huge size.
    if (out == nullptr || out_len < 1) return static_cast<std::int32_t>(len);
    // For a 32-byte digest, out_len 16 copies the first 16 bytes and returns 16; out_len 100
    // copies and returns 32.
    const std::size_t n = std::min(static_cast<std::size_t>(out_len), len);
    std::memcpy(out, result, n);
    return static_cast<std::int32_t>(n);
}

std::int32_t hash_by_option(std::uint8_t* out, std::int32_t out_len, const void* data, std::size_t n,
                            std::uint32_t options) {
    const DigestEntry* d = digest_entry(options);
    if (d == nullptr) return -BAD_FLAG_ERROR;
    // The core writes a whole digest, so it goes to a full-size local buffer first and only the
    // requested part is copied out. A size query also computes the hash.
    std::uint8_t digest[kMaxDigestSize];
    d->hash(digest, data, n);
    const std::int32_t result = digest_copy_out(out, out_len, digest, d->size);
    wipe_bytes(digest, sizeof digest);
    return result;
}

std::int32_t hash_file_by_option(std::uint8_t* out, std::int32_t out_len, const char* file_name,
                                 std::uint32_t options) {
    platform::InputFile file(file_name, (options & OPT_FILE_TEXT) != 0);
    if (!file.is_open()) return -OPEN_ERROR;
    const DigestEntry* d = digest_entry(options);
    if (d == nullptr) return -BAD_FLAG_ERROR;

    DigestContext ctx;
    d->init(ctx);
    const bool complete =
        file_absorb(file, [&](const std::uint8_t* chunk, std::size_t n) { d->update(ctx, chunk, n); });
    std::uint8_t digest[kMaxDigestSize];
    // final also runs after a failed read, so the context is always finished; the partial digest
    // is then dropped and wiped.
    d->final(digest, ctx);
    // A failed read is reported, never the digest of the part that was read.
    const std::int32_t result = complete ? digest_copy_out(out, out_len, digest, d->size) : -READ_ERROR;
    wipe_bytes(digest, sizeof digest);
    return result;
}

std::int32_t hmac_by_option(std::uint8_t* out, std::int32_t out_len, const void* data, std::size_t n,
                            const void* key, std::size_t key_len, std::uint32_t options) {
    const DigestEntry* d = digest_entry(options);
    // Covers both the selectors 8 to 15, which have no entry, and MD2, whose entry has no HMAC.
    if (d == nullptr || d->hmac == nullptr) return -BAD_FLAG_ERROR;
    std::uint8_t mac[kMaxDigestSize];
    d->hmac(mac, data, n, key, key_len);
    const std::int32_t result = digest_copy_out(out, out_len, mac, d->size);
    wipe_bytes(mac, sizeof mac);
    return result;
}

}  // namespace quelvor
