// The hash algorithms by name, and the digest, HMAC and PBKDF2 calls in hex
// that the hash, hmac, kdf and demo subcommands share.
#include "tool.hpp"

#include <cctype>

namespace qvtool {

namespace {

// Stands in for the data or key pointer when the length is 0, as an empty buffer's own pointer may
// be null.
const unsigned char kNoBytes[1] = {0};

// Case, dashes and underscores do not count: "SHA-256", "sha_256" and "Sha256" all become
// "sha256", and "RIPEMD-160" ends as "rmd160". The cast to unsigned char is needed because tolower
// is undefined for negative values.
std::string canonical(const std::string& name) {
    std::string s;
    for (char c : name)
        if (c != '-' && c != '_') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "ripemd160" ? "rmd160" : s;
}

}  // namespace

const std::vector<HashAlg>& hash_algs() {
    // The table is built on the first call and lives until the program ends, which keeps the
    // pointers that find_hash returns valid. The first name of each entry must be in the form
    // canonical() produces, or find_hash cannot match it.
    static const std::vector<HashAlg> algs = {
        {"sha1", "SHA-1", OPT_HASH_SHA1, 20, true, true},
        {"sha224", "SHA-224", OPT_HASH_SHA224, 28, true, true},
        {"sha256", "SHA-256", OPT_HASH_SHA256, 32, true, true},
        {"sha384", "SHA-384", OPT_HASH_SHA384, 48, true, true},
        {"sha512", "SHA-512", OPT_HASH_SHA512, 64, true, true},
        {"md5", "MD5", OPT_HASH_MD5, 16, true, false},
        {"md2", "MD2", OPT_HASH_MD2, 16, false, false},
        {"rmd160", "RIPEMD-160", OPT_HASH_RMD160, 20, true, false},
    };
    return algs;
}

const HashAlg* find_hash(const std::string& name) {
    const std::string want = canonical(name);
    for (const HashAlg& a : hash_algs())
        if (want == a.name) return &a;
    return nullptr;
}

// A null keep takes every algorithm; otherwise only those it accepts are listed, in table order
// with single spaces between them.
std::string hash_names(bool (*keep)(const HashAlg&)) {
    std::string s;
    for (const HashAlg& a : hash_algs()) {
        if (keep && !keep(a)) continue;
        if (!s.empty()) s += ' ';
        s += a.name;
    }
    return s;
}

// The library reports errors as negative numbers, and this returns them with the sign turned, so 0
// is success and out is left alone on failure.
int32_t hash_hex(const HashAlg& alg, const unsigned char* data, std::size_t n, std::string& out) {
    if (!fits_one_call(n)) return BAD_PARAM_ERROR;
    // Each digest byte takes two digits, plus a closing NUL: 65 characters for SHA-256.
    std::vector<char> buf(2 * static_cast<std::size_t>(alg.length) + 1);
    const int32_t k = HASH_HexFromBytes(buf.data(), 2 * alg.length, n ? data : kNoBytes,
                                        static_cast<int32_t>(n), alg.option);
    if (k < 0) return -k;
    out.assign(buf.data(), static_cast<std::size_t>(k));
    return SUCCESS_NO_ERROR;
}

int32_t hmac_hex(const HashAlg& alg, const unsigned char* data, std::size_t n,
                 const unsigned char* key, std::size_t key_length, std::string& out) {
    // Both lengths are checked before the casts to int32_t below, which could otherwise change a
    // large value. An empty key is allowed.
    if (!fits_one_call(n) || !fits_one_call(key_length)) return BAD_PARAM_ERROR;
    std::vector<char> buf(2 * static_cast<std::size_t>(alg.length) + 1);
    const int32_t k = MAC_HexFromBytes(buf.data(), 2 * alg.length, n ? data : kNoBytes,
                                       static_cast<int32_t>(n), key_length ? key : kNoBytes,
                                       static_cast<int32_t>(key_length), alg.option);
    if (k < 0) return -k;
    out.assign(buf.data(), static_cast<std::size_t>(k));
    return SUCCESS_NO_ERROR;
}

int32_t kdf_hex(const HashAlg& alg, int32_t key_bytes, const std::string& password,
                const std::string& salt_hex, int32_t count, std::string& out) {
    // Twice the key length must itself fit the 32-bit max_chars.
    const int32_t chars = key_bytes > 0 && key_bytes <= INT32_MAX / 2 ? 2 * key_bytes : 1;
    // A key_bytes out of range gets a buffer of just two characters. It is not refused here: the
    // call receives it unchanged, and its return code goes back to the caller.
    std::vector<char> buf(static_cast<std::size_t>(chars) + 1);
    const int32_t rc = PBE_Kdf2Hex(buf.data(), chars, key_bytes, password.c_str(), salt_hex.c_str(),
                                   count, alg.option);
    if (rc == SUCCESS_NO_ERROR) out.assign(buf.data());
    // The buffer held the derived key, so it is wiped on success and failure alike. The copy in
    // out is left for the caller to wipe.
    wipe(buf.data(), buf.size());
    return rc;
}

}  // namespace qvtool
