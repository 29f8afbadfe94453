// Rows of the digests, HMAC and PBKDF2: HASH_Bytes, MAC_Bytes and PBE_Kdf2
// beside EVP_Digest*, EVP_MAC and EVP_KDF. OpenSSL gets its fastest use of
// each interface: algorithms fetched and contexts made once, outside the
// timing loop; a key or password is still given with every call, as ours is.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

#include "quelvor.h"
#include "side_by_side/gcrypt_sides.hpp"
#include "side_by_side/harness.hpp"

namespace qvbench {

namespace {

// The long message size, at which the cost per byte outweighs the fixed cost of a call.
constexpr std::size_t k16K = 16384;

// ---- Digests. ----

Side ours_hash(std::uint32_t option, std::size_t n) {
    // HASH_Bytes returns the digest's length, which output uses to cut the 64-byte buffer: 20
    // bytes remain for SHA-1, 32 for SHA-256, all 64 for SHA-512. Without the cut, the unused tail
    // would make the comparison with OpenSSL fail.
    return [=] {
        auto in = std::make_shared<Bytes>(message(n));
        auto out = std::make_shared<Bytes>(64);
        auto len = std::make_shared<std::int32_t>(0);
        return Prepared{
            [=] { *len = HASH_Bytes(out->data(), 64, in->data(), static_cast<std::int32_t>(in->size()), option); },
            [=] { return *len > 0 ? Bytes(out->begin(), out->begin() + *len) : Bytes{}; }};
    };
}

// Shared by the op and output closures of one Side. `out` has room for the longest digest OpenSSL
// supports, and `len` tells how much of it the last op filled.
struct EvpDigest {
    Owned<EVP_MD, EVP_MD_free> md;
    Owned<EVP_MD_CTX, EVP_MD_CTX_free> ctx;
    Bytes in;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
};

Side openssl_hash(const char* name, std::size_t n) {
    return [=] {
        auto s = std::make_shared<EvpDigest>();
        // `name` is kept as a pointer until the Side is run, so it must outlive the registration;
        // the callers pass literals.
        s->md.reset(EVP_MD_fetch(nullptr, name, nullptr));
        s->ctx.reset(EVP_MD_CTX_new());
        require(s->md && s->ctx, name);
        s->in = message(n);
        return Prepared{[s] {
                            // A context cannot take more data after Final, so each op starts with
                            // an Init, which makes the same context usable again without a new
                            // allocation.
                            EVP_DigestInit_ex2(s->ctx.get(), s->md.get(), nullptr);
                            EVP_DigestUpdate(s->ctx.get(), s->in.data(), s->in.size());
                            EVP_DigestFinal_ex(s->ctx.get(), s->out, &s->len);
                        },
                        [s] { return Bytes(s->out, s->out + s->len); }};
    };
}

// ---- HMAC. ----

const unsigned char kKey[32] = {0x4b, 0x65, 0x79, 0x20, 0x6f, 0x66, 0x20, 0x33, 0x32, 0x20, 0x62,
                                0x79, 0x74, 0x65, 0x73, 0x2c, 0x20, 0x61, 0x73, 0x20, 0x61, 0x6e,
                                0x20, 0x41, 0x50, 0x49, 0x20, 0x6b, 0x65, 0x79, 0x2e, 0x00};

// Works like ours_hash, with MAC_Bytes returning the tag's length. The key goes in with every
// call, so its processing is part of the measured time.
Side ours_hmac(std::uint32_t option, std::size_t n) {
    return [=] {
        auto in = std::make_shared<Bytes>(message(n));
        auto out = std::make_shared<Bytes>(64);
        auto len = std::make_shared<std::int32_t>(0);
        return Prepared{[=] {
                            *len = MAC_Bytes(out->data(), 64, in->data(), static_cast<std::int32_t>(in->size()),
                                             kKey, sizeof kKey, option);
                        },
                        [=] { return *len > 0 ? Bytes(out->begin(), out->begin() + *len) : Bytes{}; }};
    };
}

// The MAC must use the same kKey and message length as ours_hmac. openssl_mac receives only a
// pointer to the key, which stays valid because kKey is static.
Side openssl_hmac(const char* digest, std::size_t n) {
    return openssl_mac("HMAC", OSSL_MAC_PARAM_DIGEST, digest, kKey, sizeof kKey, n);
}

// ---- PBKDF2. ----

const unsigned char kPassword[] = "correct horse battery staple";
const unsigned char kSalt[16] = {0x73, 0x61, 0x6c, 0x74, 0x20, 0x6f, 0x66, 0x20,
                                 0x31, 0x36, 0x20, 0x62, 0x79, 0x74, 0x65, 0x73};
// Leaves out the literal's terminating zero: 29 - 1 = 28 bytes. Every side must use this length,
// since one extra byte would give a different key.
constexpr std::size_t kPasswordLen = sizeof kPassword - 1;

Side ours_pbkdf2(std::uint32_t option, int iterations, std::size_t key_len) {
    return [=] {
        auto out = std::make_shared<Bytes>(key_len);
        // PBE_Kdf2 reports success as 0, so the start value -1 counts as failure until an op has
        // run.
        auto rc = std::make_shared<std::int32_t>(-1);
        return Prepared{[=] {
                            *rc = PBE_Kdf2(out->data(), static_cast<std::int32_t>(key_len), kPassword,
                                           kPasswordLen, kSalt, sizeof kSalt, iterations, option);
                        },
                        [=] { return *rc == 0 ? *out : Bytes{}; }};
    };
}

// OpenSSL's state for one PBKDF2 Side, kept from op to op.
struct EvpKdf {
    Owned<EVP_KDF, EVP_KDF_free> kdf;
    Owned<EVP_KDF_CTX, EVP_KDF_CTX_free> ctx;
    Bytes out;
    // The reverse of our side's convention: EVP_KDF_derive returns 1 on success, so 0 is the
    // failure value here.
    int rc = 0;
};

Side openssl_pbkdf2(const char* digest, int iterations, std::size_t key_len) {
    return [=] {
        auto s = std::make_shared<EvpKdf>();
        s->kdf.reset(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr));
        require(s->kdf != nullptr, "PBKDF2");
        // The context is made once and reused; each op passes the full set of parameters again.
        s->ctx.reset(EVP_KDF_CTX_new(s->kdf.get()));
        require(s->ctx != nullptr, "PBKDF2 context");
        s->out.resize(key_len);
        return Prepared{[s, digest, iterations] {
                            // The parameter array holds a pointer to this variable and not its
                            // value, so it must live until EVP_KDF_derive returns.
                            unsigned iter = static_cast<unsigned>(iterations);
                            // Password, salt and digest name are also passed by pointer. The
                            // const_casts are there because the constructors take non-const
                            // pointers; a length of 0 for the digest name makes OpenSSL measure
                            // the string itself.
                            OSSL_PARAM params[] = {
                                OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD,
                                                                  const_cast<unsigned char*>(kPassword),
                                                                  kPasswordLen),
                                OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                                                  const_cast<unsigned char*>(kSalt), sizeof kSalt),
                                OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter),
                                OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(digest),
                                                                 0),
                                OSSL_PARAM_construct_end()};
                            s->rc = EVP_KDF_derive(s->ctx.get(), s->out.data(), s->out.size(), params);
                        },
                        [s] { return s->rc == 1 ? s->out : Bytes{}; }};
    };
}

// ---- The rows. ----

struct HashRow {
    // One digest under the names of the three libraries. `option`, `evp` and `gcry` must mean the
    // same algorithm, or the outputs disagree and the row is not timed.
    const char* name;
    std::uint32_t option;
    const char* evp;
    int gcry;
    double target;
};

// Registers the rows as a side effect of initialisation. The table is gone after the loop, but the
// Sides copy the option and the pointers to literals, so they can safely run later.
const bool kRegistered = [] {
    for (const HashRow& h : {HashRow{"SHA-1", OPT_HASH_SHA1, "SHA1", GCRY_MD_SHA1, 1.0},
                             HashRow{"SHA-256", OPT_HASH_SHA256, "SHA256", GCRY_MD_SHA256, 1.0},
                             HashRow{"SHA-224", OPT_HASH_SHA224, "SHA224", GCRY_MD_SHA224, 1.0},
                             HashRow{"SHA-384", OPT_HASH_SHA384, "SHA384", GCRY_MD_SHA384, 0.9},
                             HashRow{"SHA-512", OPT_HASH_SHA512, "SHA512", GCRY_MD_SHA512, 0.9},
                             HashRow{"MD5", OPT_HASH_MD5, "MD5", GCRY_MD_MD5, 0.9},
                             HashRow{"RIPEMD-160", OPT_HASH_RMD160, "RIPEMD160", GCRY_MD_RMD160, 0.9}})
        add_row({h.name, "16 KiB", k16K, Unit::bytes, h.target}, ours_hash(h.option, k16K),
                openssl_hash(h.evp, k16K), gcrypt_hash(h.gcry, k16K));
    // One short message per call: what is left besides the compression is
    // the fixed cost of a call.
    add_row({"SHA-256", "64 B", 64, Unit::bytes, 1.0}, ours_hash(OPT_HASH_SHA256, 64), openssl_hash("SHA256", 64),
            gcrypt_hash(GCRY_MD_SHA256, 64));
    // The two sizes weigh different costs. With SHA-256's 64-byte blocks, HMAC of 64 bytes takes 5
    // compressions, 3 inner and 2 outer, most of them overhead; 16 KiB takes 260, of which 256 are
    // message data.
    for (std::size_t n : {std::size_t{64}, k16K})
        add_row({"HMAC-SHA-256", n == 64 ? "64 B" : "16 KiB", static_cast<double>(n), Unit::bytes, 1.0},
                ours_hmac(OPT_HASH_SHA256, n), openssl_hmac("SHA256", n),
                gcrypt_mac(GCRY_MAC_HMAC_SHA256, kKey, sizeof kKey, n));
    // Counted in calls: one op is one whole derivation. The 32 bytes asked for are exactly one
    // SHA-256 output, so PBKDF2 computes a single block of 10000 HMAC iterations.
    add_row({"PBKDF2-HMAC-SHA-256", "10000 it, 32 B", 1, Unit::calls, 1.0}, ours_pbkdf2(OPT_HASH_SHA256, 10000, 32),
            openssl_pbkdf2("SHA256", 10000, 32),
            gcrypt_pbkdf2(GCRY_MD_SHA256, kPassword, kPasswordLen, kSalt, sizeof kSalt, 10000, 32));
    return true;
}();

}  // namespace

}  // namespace qvbench
