// Rows of the ciphers: the block-cipher families streaming on an open handle,
// the one-shot AES-128-CTR with its key set up per call, AES-GCM on a key
// handle, CMAC, and PC1 beside RC4. Each family's rows are compiled in once
// its exports are in the header (QV_HAVE_<name>, from quelvor_exports.h; CMAC
// once it is built, QV_HAVE_CMAC).
// OpenSSL's DES, Blowfish and RC4 come from its legacy provider.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <memory>
#include <string>

#include "quelvor.h"
#include "quelvor_exports.h"
#include "side_by_side/gcrypt_sides.hpp"
#include "side_by_side/harness.hpp"

namespace qvbench {

namespace {

// A whole number of blocks for the ciphers streamed here: 1024 blocks of 16 bytes or 2048 of 8.
// The streaming rows run without padding, so ECB and CBC need a length that leaves no partial
// block.
constexpr std::size_t k16K = 16384;

// Each cipher takes its key from the front of this array: 8 bytes for DES, 16 for AES-128,
// Blowfish and PC1, 24 for TDEA, all 32 for AES-256. Both sides of a row must use the same prefix
// or their outputs differ.
const unsigned char kKey[32] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a,
                                0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                                0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};
// The GCM rows pass a length of 12 and so use only the first 12 bytes.
const unsigned char kIv[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                               0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};

// Sides fetch their ciphers later, when they are run, so the providers stay loaded for the life of
// the process and are not released here. Call this while registering any row whose OpenSSL cipher
// is in the legacy provider.
[[maybe_unused]] void load_legacy_provider() {
    // A function-local static, so the loading happens once although several sections below call
    // this function; each call still checks the stored result.
    static const bool loaded = [] {
        // Loading a provider by name stops the default one from loading by
        // itself, so both are loaded.
        return OSSL_PROVIDER_load(nullptr, "legacy") != nullptr && OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    }();
    require(loaded, "loading OpenSSL's legacy provider");
}

// ---- OpenSSL's side of a cipher row. ----

struct EvpCipher {
    // OpenSSL's state for one Side. The op and output closures share it through a shared_ptr,
    // since std::function needs copyable callables and output must see what op wrote.
    Owned<EVP_CIPHER, EVP_CIPHER_free> cipher;
    Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> ctx;
    Bytes data;
    Bytes out;
    // Rewritten by each op and read by output; 0 until an op has succeeded.
    int ok = 0;
};

// Looks the algorithm up once, during set-up, so that the cost of the lookup stays out of the
// timed op. An unknown name, or one whose provider is not loaded, ends the benchmark through
// require.
Owned<EVP_CIPHER, EVP_CIPHER_free> fetch_cipher(const char* name) {
    Owned<EVP_CIPHER, EVP_CIPHER_free> c(EVP_CIPHER_fetch(nullptr, name, nullptr));
    require(c != nullptr, name);
    return c;
}

// Streaming: the context is set up once; each op transforms n bytes in place,
// chaining on from the op before, as Update does on an open handle.
[[maybe_unused]] Side openssl_stream(const char* name, bool encrypt, std::size_t n, std::size_t key_len) {
    // The closure copies the pointer `name`, not its characters, so the string must still exist
    // when the Side is run. Literals meet this; add_block_cipher_rows, which builds its name at
    // run time, wraps the call for this reason.
    return [=] {
        auto s = std::make_shared<EvpCipher>();
        s->cipher = fetch_cipher(name);
        s->ctx.reset(EVP_CIPHER_CTX_new());
        // The parameter points at the captured key_len, which is const inside this non-mutable
        // lambda; hence the const_cast.
        OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_KEYLEN, const_cast<std::size_t*>(&key_len)),
                               OSSL_PARAM_construct_end()};
        // Two steps, because the key length has to be settled before the key is read. The first
        // call picks the cipher and sets the length; the second passes a null cipher to keep that
        // choice and supplies key and IV.
        require(s->ctx && EVP_CipherInit_ex2(s->ctx.get(), s->cipher.get(), nullptr, nullptr, encrypt, params) == 1 &&
                    EVP_CipherInit_ex2(s->ctx.get(), nullptr, kKey, kIv, encrypt, nullptr) == 1,
                name);
        // With padding on, a decrypting context holds back the last block until Final. The first
        // Update of 16384 bytes would then return 16368 on the CBC decrypt row, and the length
        // check in the op would fail.
        EVP_CIPHER_CTX_set_padding(s->ctx.get(), 0);
        s->data = message(n);
        return Prepared{[s] {
                            // Input and output are the same buffer, so the second op transforms
                            // the result of the first. The output is comparable with our side's
                            // only when both have run the same number of ops from the same
                            // message.
                            int len = 0;
                            s->ok = EVP_CipherUpdate(s->ctx.get(), s->data.data(), &len, s->data.data(),
                                                     static_cast<int>(s->data.size())) == 1 &&
                                    len == static_cast<int>(s->data.size());
                        },
                        [s] { return s->ok ? s->data : Bytes{}; }};
    };
}

// ---- Our side: Init once, Update per op, Final when the side is released. ----

using InitFn = int32_t (*)(const unsigned char*, uint32_t, const char*, const unsigned char*);
using UpdateFn = int32_t (*)(int32_t, unsigned char*, int32_t);
using FinalFn = int32_t (*)(int32_t);

// Owned jointly by the op and output closures of one Prepared: the destructor closes the handle
// when the last of them is gone, so the handle stays open through the whole timing loop.
struct OurStream {
    FinalFn final = nullptr;
    int32_t handle = 0;
    Bytes data;
    // Starts as a failure, so output returns nothing before an op has run; 0 means the last Update
    // succeeded.
    int32_t rc = -1;
    ~OurStream() {
        // Handle 0 means that Init failed, and there is nothing to close.
        if (handle != 0) final(handle);
    }
};

// `open` is any callable that returns a handle. This lets ciphers whose Init has a different
// signature, such as Blowfish with its key length argument, share the code with those that fit
// InitFn.
template <class Open>
Side ours_stream(Open open, UpdateFn update, FinalFn final, std::size_t n) {
    return [=] {
        auto s = std::make_shared<OurStream>();
        s->final = final;
        // Opened when the Side is run, not when the row is registered, so every run of the Side
        // gets a handle and a buffer of its own.
        s->handle = open();
        s->data = message(n);
        return Prepared{[s, update] { s->rc = update(s->handle, s->data.data(), static_cast<int32_t>(s->data.size())); },
                        [s] { return s->handle != 0 && s->rc == 0 ? s->data : Bytes{}; }};
    };
}

[[maybe_unused]] Side ours_block_stream(InitFn init, UpdateFn update, FinalFn final, const char* mode, bool encrypt,
                                        std::size_t n) {
    // InitFn has no key length: the function passed in decides how much of kKey is used. The
    // pointer `mode` is kept until the Side runs, so it must point to a string that lasts, as the
    // literals in kModes do.
    return ours_stream([=] { return init(kKey, encrypt ? 1u : 0u, mode, kIv); }, update, final, n);
}

// ---- AES-GCM: one key, one whole message per op with a fresh 12-byte IV. ----

[[maybe_unused]] constexpr std::size_t kTag = 16;

#if defined(QV_HAVE_GCM_InitKey)
// The key handle and buffers of one Side, shared by its closures like OurStream; the key is
// released with the last closure.
struct OurGcm {
    int32_t handle = 0;
    Bytes in, out, tag;
    int32_t rc = -1;
    ~OurGcm() {
        if (handle != 0) GCM_FinishKey(handle);
    }
};

// Decryption rows take a message that our side encrypted (tag included), so
// that every op passes the tag check.
Side ours_gcm(std::size_t key_len, bool encrypt) {
    return [=] {
        // The input is kept apart from the output, so every op works on the same message, unlike
        // the streaming rows, which feed each result back in.
        auto s = std::make_shared<OurGcm>();
        s->handle = GCM_InitKey(kKey, static_cast<int32_t>(key_len), 0);
        s->in = message(k16K);
        s->out.resize(k16K);
        s->tag.resize(kTag);
        const auto n = static_cast<int32_t>(k16K);
        if (!encrypt) {
            // Makes the ciphertext for a decryption row. After the swap `in` holds the ciphertext,
            // `tag` its tag, and `out` the plain message, which the first decryption overwrites.
            // Because `out` already holds plaintext, output has to check rc and not just return
            // the buffer.
            GCM_NextEncrypt(s->handle, s->out.data(), n, s->tag.data(), kTag, s->in.data(), n, kIv, 12, nullptr, 0);
            s->in.swap(s->out);
        }
        if (encrypt)
            return Prepared{[s, n] {
                                s->rc = GCM_NextEncrypt(s->handle, s->out.data(), n, s->tag.data(), kTag,
                                                        s->in.data(), n, kIv, 12, nullptr, 0);
                            },
                            [s] {
                                // Ciphertext followed by tag, 16384 + 16 = 16400 bytes, in the
                                // same order as openssl_gcm builds it, so that a differing tag
                                // also counts as a mismatch.
                                Bytes r = s->out;
                                r.insert(r.end(), s->tag.begin(), s->tag.end());
                                return s->handle != 0 && s->rc == 0 ? r : Bytes{};
                            }};
        return Prepared{[s, n] {
                            s->rc = GCM_NextDecrypt(s->handle, s->out.data(), n, s->in.data(), n, kIv, 12, nullptr,
                                                    0, s->tag.data(), kTag);
                        },
                        [s] { return s->handle != 0 && s->rc == 0 ? s->out : Bytes{}; }};
    };
}

// OpenSSL's counterpart of OurGcm. For decryption, `tag` is an input: it is filled once during
// set-up and then given to each op as the expected value.
struct EvpGcm {
    Owned<EVP_CIPHER, EVP_CIPHER_free> cipher;
    Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> ctx;
    Bytes in, out;
    unsigned char tag[kTag];
    int ok = 0;
};

// Encrypts `in` to `out` and stores the tag. The null cipher and key keep what the context already
// has, so the caller must have set both before; `out` must be at least as long as `in`. The tag
// can be read only after Final, which is why that call comes last.
bool evp_gcm_encrypt(EvpGcm& s) {
    int len = 0, tail = 0;
    return EVP_EncryptInit_ex2(s.ctx.get(), nullptr, nullptr, kIv, nullptr) &&
           EVP_EncryptUpdate(s.ctx.get(), s.out.data(), &len, s.in.data(), static_cast<int>(s.in.size())) &&
           EVP_EncryptFinal_ex(s.ctx.get(), s.out.data() + len, &tail) &&
           EVP_CIPHER_CTX_ctrl(s.ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTag, s.tag);
}

// The key is set once (as GCM_InitKey does); each op sets the IV and runs
// one whole message.
Side openssl_gcm(const std::string& name, std::size_t key_len, bool encrypt) {
    // `name` is copied as a std::string, so the Side stays valid after the registering loop has
    // destroyed its own copy.
    return [=] {
        auto s = std::make_shared<EvpGcm>();
        s->cipher = fetch_cipher(name.c_str());
        s->ctx.reset(EVP_CIPHER_CTX_new());
        // The context always starts out encrypting, because a decryption row first has to make its
        // own ciphertext. The length check catches a name that does not go with key_len, such as
        // AES-256-GCM with 16.
        require(s->ctx && EVP_CipherInit_ex2(s->ctx.get(), s->cipher.get(), kKey, nullptr, 1, nullptr) == 1 &&
                    EVP_CIPHER_CTX_get_key_length(s->ctx.get()) == static_cast<int>(key_len),
                name.c_str());
        s->in = message(k16K);
        s->out.resize(k16K);
        if (encrypt)
            return Prepared{[s] { s->ok = evp_gcm_encrypt(*s); },
                            [s] {
                                Bytes r = s->out;
                                r.insert(r.end(), s->tag, s->tag + kTag);
                                return s->ok ? r : Bytes{};
                            }};
        // Encrypts once to get ciphertext and tag, then moves the ciphertext to `in`. The context
        // is turned to decryption only after this; the nulls in that call leave cipher and key as
        // they are.
        require(evp_gcm_encrypt(*s), name.c_str());
        s->in.swap(s->out);
        require(EVP_CipherInit_ex2(s->ctx.get(), nullptr, nullptr, nullptr, 0, nullptr) == 1, name.c_str());
        return Prepared{[s] {
                            // The expected tag must be set before Final, since Final compares it.
                            // DecryptUpdate has already written plaintext by then, so only a
                            // successful Final makes `ok` true and lets output return it.
                            int len = 0, tail = 0;
                            s->ok = EVP_DecryptInit_ex2(s->ctx.get(), nullptr, nullptr, kIv, nullptr) &&
                                    EVP_DecryptUpdate(s->ctx.get(), s->out.data(), &len, s->in.data(),
                                                      static_cast<int>(s->in.size())) &&
                                    EVP_CIPHER_CTX_ctrl(s->ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTag, s->tag) &&
                                    EVP_DecryptFinal_ex(s->ctx.get(), s->out.data() + len, &tail) == 1;
                        },
                        [s] { return s->ok ? s->out : Bytes{}; }};
    };
}
#endif

struct ModeRow {
    const char* mode;      // our mode string
    const char* evp_mode;  // OpenSSL's name for it
    int gcry_mode;         // libgcrypt's
    // The direction on all sides; false only for the two "decrypt" entries of kModes.
    bool encrypt;
    // Ends the row's name after the cipher, and tells apart the two directions of CBC and CFB.
    const char* label;
};

// The seven streaming rows of one block cipher: ECB, CTR, CBC and CFB
// decryption (the parallel directions), CBC and CFB encryption and OFB.
// The target beside libgcrypt: 1.0 for the rows asked of AES, else only
// reported.
[[maybe_unused]] void add_block_cipher_rows(const std::string& cipher, const std::string& evp_prefix, int gcry_algo,
                                            InitFn init, UpdateFn update, FinalFn final, std::size_t key_len,
                                            const ModeRow* modes, std::size_t count, double target = 1.0,
                                            double gcrypt_target = 0) {
    // Callers choose rows by passing a start within kModes and a count, so one cipher can be added
    // in several calls with different targets.
    for (std::size_t i = 0; i < count; ++i) {
        const ModeRow& m = modes[i];
        // Prefix and mode make the name to fetch: "AES-128-" and "CBC" give "AES-128-CBC". The
        // string is local to this loop, so the OpenSSL lambda below holds its own copy and builds
        // and runs openssl_stream in one expression, while that copy exists.
        const std::string evp = evp_prefix + m.evp_mode;
        add_row({cipher + " " + m.label, "16 KiB", k16K, Unit::bytes, target, 1, 0, gcrypt_target},
                ours_block_stream(init, update, final, m.mode, m.encrypt, k16K),
                [evp, m, key_len] { return openssl_stream(evp.c_str(), m.encrypt, k16K, key_len)(); },
                gcrypt_stream(gcry_algo, m.gcry_mode, m.encrypt, k16K, kKey, key_len, kIv));
    }
}

// The order matters, because the calls below select entries by position: 0 is ECB, 1 and 2 are CTR
// and CBC decryption, 3 to 6 the rest, and 4 alone is CBC encryption for DES and TDEA. Moving an
// entry changes which rows get which target.
[[maybe_unused]] constexpr ModeRow kModes[] = {
    {"ECB", "ECB", GCRY_CIPHER_MODE_ECB, true, "ECB"},
    {"CTR", "CTR", GCRY_CIPHER_MODE_CTR, true, "CTR"},
    {"CBC", "CBC", GCRY_CIPHER_MODE_CBC, false, "CBC decrypt"},
    {"CFB", "CFB", GCRY_CIPHER_MODE_CFB, false, "CFB decrypt"},
    {"CBC", "CBC", GCRY_CIPHER_MODE_CBC, true, "CBC encrypt"},
    {"OFB", "OFB", GCRY_CIPHER_MODE_OFB, true, "OFB"},
    {"CFB", "CFB", GCRY_CIPHER_MODE_CFB, true, "CFB encrypt"},
};

// Initialising this constant registers the rows, before main in the usual case. add_row and the
// provider loading must therefore work at that stage, without relying on globals of other files
// being ready. The rows are added in the order written here.
const bool kRegistered = [] {
#if defined(QV_HAVE_AES128_Init) && defined(QV_HAVE_AES128_Update)
    // AES-128 CTR and CBC decryption are asked to be well ahead of OpenSSL
    // (1.8) and at least level with libgcrypt.
    add_block_cipher_rows("AES-128", "AES-128-", GCRY_CIPHER_AES128, AES128_Init, AES128_Update, AES128_Final, 16,
                          kModes, 1, 1.0, 0);
    // CTR and CBC decryption, entries 1 and 2, the only AES streaming rows with a libgcrypt
    // target.
    add_block_cipher_rows("AES-128", "AES-128-", GCRY_CIPHER_AES128, AES128_Init, AES128_Update, AES128_Final, 16,
                          kModes + 1, 2, 1.8, 1.0);
    // The remaining 7 - 3 = 4 entries, with the default targets: 1.0 beside OpenSSL, libgcrypt
    // only reported.
    add_block_cipher_rows("AES-128", "AES-128-", GCRY_CIPHER_AES128, AES128_Init, AES128_Update, AES128_Final, 16,
                          kModes + 3, std::size(kModes) - 3);
    add_block_cipher_rows("AES-256", "AES-256-", GCRY_CIPHER_AES256, AES256_Init, AES256_Update, AES256_Final, 32,
                          kModes, std::size(kModes));
#endif

#if defined(QV_HAVE_AES128_BytesMode)
    // One call with the key set up inside it, beside EVP init/update/final on
    // a context kept from call to call.
    add_row({"AES-128-CTR one-shot", "64 B", 64, Unit::bytes, 2.0, 1, 0, 1.0},
            [] {
                // Separate input and output, so each op encrypts the same 64 bytes again from the
                // same IV.
                auto in = std::make_shared<Bytes>(message(64));
                auto out = std::make_shared<Bytes>(64);
                auto rc = std::make_shared<int32_t>(-1);
                return Prepared{[=] { *rc = AES128_BytesMode(out->data(), in->data(), 64, kKey, 1, "CTR", kIv); },
                                [=] { return *rc == 0 ? *out : Bytes{}; }};
            },
            [] {
                auto s = std::make_shared<EvpCipher>();
                s->cipher = fetch_cipher("AES-128-CTR");
                s->ctx.reset(EVP_CIPHER_CTX_new());
                s->data = message(64);
                s->out.resize(64);
                return Prepared{[s] {
                                    // Cipher, key and IV are all passed in every op, so the key
                                    // set-up is part of the time, as it is on our side.
                                    int len = 0, tail = 0;
                                    s->ok = EVP_EncryptInit_ex2(s->ctx.get(), s->cipher.get(), kKey, kIv, nullptr) &&
                                            EVP_EncryptUpdate(s->ctx.get(), s->out.data(), &len, s->data.data(), 64) &&
                                            EVP_EncryptFinal_ex(s->ctx.get(), s->out.data() + len, &tail);
                                },
                                [s] { return s->ok ? s->out : Bytes{}; }};
            },
            gcrypt_oneshot(GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CTR, 64, kKey, 16, kIv));
#endif

#if defined(QV_HAVE_DES_Init) && defined(QV_HAVE_DES_Update)
    load_legacy_provider();
    add_block_cipher_rows("DES", "DES-", GCRY_CIPHER_DES, DES_Init, DES_Update, DES_Final, 8, kModes + 4, 1);  // CBC encrypt
#endif
#if defined(QV_HAVE_TDEA_Init) && defined(QV_HAVE_TDEA_Update)
    // DES-EDE3-CBC is in OpenSSL's default provider, so this row does not need the legacy one.
    add_block_cipher_rows("TDEA", "DES-EDE3-", GCRY_CIPHER_3DES, TDEA_Init, TDEA_Update, TDEA_Final, 24, kModes + 4, 1);
#endif
#if defined(QV_HAVE_BLF_Init) && defined(QV_HAVE_BLF_Update)
    load_legacy_provider();
    // BLF_Init takes the key length as an argument and so does not fit InitFn; the lambda supplies
    // it and the row uses ours_stream directly.
    add_row({"Blowfish CBC encrypt", "16 KiB", k16K, Unit::bytes, 1.0},
            ours_stream([] { return BLF_Init(kKey, 16, 1, "CBC", kIv); }, BLF_Update, BLF_Final, k16K),
            openssl_stream("BF-CBC", true, k16K, 16),
            gcrypt_stream(GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, true, k16K, kKey, 16, kIv));
#endif

#if defined(QV_HAVE_PC1_Bytes)
    // The key is set up in every call on both sides.
    load_legacy_provider();
    // The row is timed only if PC1_Bytes and RC4 give the same bytes for the same 16-byte key.
    add_row({"PC1 / RC4", "16 KiB", k16K, Unit::bytes, 0.8},
            [] {
                auto in = std::make_shared<Bytes>(message(k16K));
                auto out = std::make_shared<Bytes>(k16K);
                auto rc = std::make_shared<int32_t>(-1);
                return Prepared{
                    [=] { *rc = PC1_Bytes(out->data(), in->data(), static_cast<int32_t>(k16K), kKey, 16); },
                    [=] { return *rc == 0 ? *out : Bytes{}; }};
            },
            [] {
                auto s = std::make_shared<EvpCipher>();
                s->cipher = fetch_cipher("RC4");
                s->ctx.reset(EVP_CIPHER_CTX_new());
                s->data = message(k16K);
                s->out.resize(k16K);
                // RC4 has no IV, hence the null, and as a stream cipher it holds no data back, so
                // Update alone yields all the output.
                return Prepared{[s] {
                                    int len = 0;
                                    s->ok = EVP_EncryptInit_ex2(s->ctx.get(), s->cipher.get(), kKey, nullptr, nullptr) &&
                                            EVP_EncryptUpdate(s->ctx.get(), s->out.data(), &len, s->data.data(),
                                                              static_cast<int>(k16K));
                                },
                                [s] { return s->ok ? s->out : Bytes{}; }};
            },
            gcrypt_oneshot(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, k16K, kKey, 16, nullptr));
#endif
#if defined(QV_HAVE_GCM_InitKey) && defined(QV_HAVE_GCM_NextEncrypt) && defined(QV_HAVE_GCM_NextDecrypt)
    // Both key lengths use the same message and IV; the name built here also selects the cipher
    // that OpenSSL fetches.
    for (const std::size_t key_len : {std::size_t{16}, std::size_t{32}}) {
        const std::string name = key_len == 16 ? "AES-128-GCM" : "AES-256-GCM";
        // AES-256-GCM is asked to be well ahead of OpenSSL.
        const double target = key_len == 32 ? 1.4 : 1.0;
        add_row({name + " encrypt", "16 KiB", k16K, Unit::bytes, target}, ours_gcm(key_len, true),
                openssl_gcm(name, key_len, true), gcrypt_gcm(key_len, true, k16K, kKey, kIv));
        add_row({name + " decrypt", "16 KiB", k16K, Unit::bytes, target}, ours_gcm(key_len, false),
                openssl_gcm(name, key_len, false), gcrypt_gcm(key_len, false, k16K, kKey, kIv));
    }
#endif

#if defined(QV_HAVE_GCM_Encrypt)
    // One short message per call with the key set up inside it (GCM_Encrypt),
    // beside EVP init (key and IV)/update/final on a context kept from call
    // to call.
    add_row({"AES-256-GCM one-shot", "64 B", 64, Unit::bytes, 1.0, 1, 0, 1.0},
            [] {
                // One buffer of 64 + 16 = 80 bytes: the ciphertext, then the tag from offset 64.
                // The OpenSSL side joins its two buffers in the same order.
                auto in = std::make_shared<Bytes>(message(64));
                auto out = std::make_shared<Bytes>(64 + kTag);
                auto rc = std::make_shared<int32_t>(-1);
                return Prepared{[=] {
                                    *rc = GCM_Encrypt(out->data(), 64, out->data() + 64, kTag, in->data(), 64, kKey,
                                                      32, kIv, 12, nullptr, 0, 0);
                                },
                                [=] { return *rc == 0 ? *out : Bytes{}; }};
            },
            [] {
                auto s = std::make_shared<EvpGcm>();
                s->cipher = fetch_cipher("AES-256-GCM");
                s->ctx.reset(EVP_CIPHER_CTX_new());
                s->in = message(64);
                s->out.resize(64);
                // The key has to be given here in each op, because evp_gcm_encrypt passes none of
                // its own.
                return Prepared{[s] {
                                    s->ok = EVP_EncryptInit_ex2(s->ctx.get(), s->cipher.get(), kKey, kIv, nullptr) &&
                                            evp_gcm_encrypt(*s);
                                },
                                [s] {
                                    Bytes r = s->out;
                                    r.insert(r.end(), s->tag, s->tag + kTag);
                                    return s->ok ? r : Bytes{};
                                }};
            },
            gcrypt_gcm_oneshot(32, 64, kKey, kIv));
#endif

#if defined(QV_HAVE_CMAC) && defined(OPT_CMAC_AES128)
    // Success is judged by the returned length: MAC_Bytes must report the full 16 bytes, where the
    // cipher calls above report success as 0.
    add_row({"CMAC-AES-128", "16 KiB", k16K, Unit::bytes, 1.0},
            [] {
                auto in = std::make_shared<Bytes>(message(k16K));
                auto out = std::make_shared<Bytes>(16);
                auto len = std::make_shared<int32_t>(0);
                return Prepared{[=] {
                                    *len = MAC_Bytes(out->data(), 16, in->data(), static_cast<int32_t>(k16K), kKey,
                                                     16, OPT_CMAC_AES128);
                                },
                                [=] { return *len == 16 ? *out : Bytes{}; }};
            },
            openssl_mac("CMAC", OSSL_MAC_PARAM_CIPHER, "AES-128-CBC", kKey, 16, k16K),
            gcrypt_mac(GCRY_MAC_CMAC_AES, kKey, 16, k16K));
#endif
    return true;
}();

}  // namespace

}  // namespace qvbench
