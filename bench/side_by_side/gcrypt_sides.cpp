// libgcrypt's side of the rows (gcrypt_sides.hpp).
#include "side_by_side/gcrypt_sides.hpp"

#include <memory>

namespace qvbench {

namespace {

// Each public function returns a Side: a closure that, when called, opens its own handle and
// buffers and hands back a Prepared with the operation to time and a way to read its result. The
// two closures share that state through a shared_ptr, so the handle stays open until both are
// gone. A failure during setup ends the program through require(); a failure inside an operation
// is only recorded, and the output then comes back empty, which the harness takes as an error.
// Keys, IVs, passwords and salts are captured as bare pointers, so the caller's arrays must
// outlive the Side.
void gcrypt_ready() {
    // A local static is initialised once even when several benchmark threads set up their sides
    // together; the others wait for the result.
    static const bool ready = [] {
        // libgcrypt wants the version check before other calls, since it also initialises the
        // library; INITIALIZATION_FINISHED has to come last.
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    require(ready, "libgcrypt's initialisation");
}

void close_cipher(gcry_cipher_hd_t h) { gcry_cipher_close(h); }
void close_mac(gcry_mac_hd_t h) { gcry_mac_close(h); }

// The state of one cipher side. The unique_ptr closes the handle; ok holds the outcome of the
// latest operation and decides whether the output is shown.
struct Cipher {
    std::unique_ptr<gcry_cipher_handle, decltype(&close_cipher)> h{nullptr, close_cipher};
    Bytes in, out;
    unsigned char tag[16] = {};
    bool ok = false;
};

std::shared_ptr<Cipher> open_cipher(int algo, int mode, std::size_t n) {
    gcrypt_ready();
    auto s = std::make_shared<Cipher>();
    gcry_cipher_hd_t h = nullptr;
    require(gcry_cipher_open(&h, algo, mode, 0) == 0, "gcry_cipher_open");
    // Owned from here on, so the handle is closed whenever the last closure lets go of the state.
    s->h.reset(h);
    s->in = message(n);
    s->out.resize(n);
    return s;
}

// The IV, or the counter block in CTR.
gcry_error_t set_iv(gcry_cipher_hd_t h, int mode, const unsigned char* iv, std::size_t len) {
    // In CTR the starting block is a counter, which libgcrypt takes through a call of its own.
    return mode == GCRY_CIPHER_MODE_CTR ? gcry_cipher_setctr(h, iv, len) : gcry_cipher_setiv(h, iv, len);
}

std::size_t block_length(int algo) { return gcry_cipher_get_algo_blklen(algo); }

}  // namespace

Side gcrypt_stream(int algo, int mode, bool encrypt, std::size_t n, const unsigned char* key, std::size_t key_len,
                   const unsigned char* iv) {
    return [=] {
        auto s = open_cipher(algo, mode, n);
        require(gcry_cipher_setkey(s->h.get(), key, key_len) == 0, "gcry_cipher_setkey");
        // ECB has no IV, and the stream mode is run here with the key alone.
        if (mode != GCRY_CIPHER_MODE_ECB && mode != GCRY_CIPHER_MODE_STREAM)
            require(set_iv(s->h.get(), mode, iv, block_length(algo)) == 0, "gcry_cipher_setiv");
        return Prepared{[s, encrypt] {
                            gcry_cipher_hd_t h = s->h.get();
                            // A null input with length 0 tells libgcrypt to work in place. Each
                            // operation therefore transforms the previous result, and the output
                            // is read from in, not out.
                            s->ok = (encrypt ? gcry_cipher_encrypt(h, s->in.data(), s->in.size(), nullptr, 0)
                                             : gcry_cipher_decrypt(h, s->in.data(), s->in.size(), nullptr, 0)) == 0;
                        },
                        [s] { return s->ok ? s->in : Bytes{}; }};
    };
}

Side gcrypt_oneshot(int algo, int mode, std::size_t n, const unsigned char* key, std::size_t key_len,
                    const unsigned char* iv) {
    return [=] {
        auto s = open_cipher(algo, mode, n);
        return Prepared{[=] {
                            gcry_cipher_hd_t h = s->h.get();
                            // The && chain stops at the first failing call. A null iv skips the IV
                            // step, for modes that take none. Input and output are separate
                            // buffers, so each operation sees the same plaintext.
                            s->ok = gcry_cipher_setkey(h, key, key_len) == 0 &&
                                    (iv == nullptr || set_iv(h, mode, iv, block_length(algo)) == 0) &&
                                    gcry_cipher_encrypt(h, s->out.data(), n, s->in.data(), n) == 0;
                        },
                        [s] { return s->ok ? s->out : Bytes{}; }};
    };
}

namespace {

// Setting the IV starts a new message under the key already set. gcry_cipher_final must precede
// the encryption, to mark it as the last piece, and the tag can be read only after it.
bool gcm_encrypt(Cipher& s, const unsigned char* iv) {
    gcry_cipher_hd_t h = s.h.get();
    return gcry_cipher_setiv(h, iv, 12) == 0 && gcry_cipher_final(h) == 0 &&
           gcry_cipher_encrypt(h, s.out.data(), s.out.size(), s.in.data(), s.in.size()) == 0 &&
           gcry_cipher_gettag(h, s.tag, sizeof s.tag) == 0;
}

// Ciphertext followed by the 16-byte tag: a 64-byte message gives 80 bytes.
Bytes with_tag(const Cipher& s) {
    if (!s.ok) return {};
    Bytes r = s.out;
    r.insert(r.end(), s.tag, s.tag + sizeof s.tag);
    return r;
}

}  // namespace

Side gcrypt_gcm(std::size_t key_len, bool encrypt, std::size_t n, const unsigned char* key, const unsigned char* iv) {
    return [=] {
        const int algo = key_len == 16 ? GCRY_CIPHER_AES128 : key_len == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES256;
        auto s = open_cipher(algo, GCRY_CIPHER_MODE_GCM, n);
        require(gcry_cipher_setkey(s->h.get(), key, key_len) == 0, "gcry_cipher_setkey");
        if (encrypt)
            return Prepared{[s, iv] { s->ok = gcm_encrypt(*s, iv); }, [s] { return with_tag(*s); }};
        // Decryption needs a genuine ciphertext and tag, so one message is encrypted during setup,
        // untimed. The swap then makes the ciphertext the input, while the tag stays in s->tag for
        // gcry_cipher_checktag; a mismatch there leaves ok false.
        require(gcm_encrypt(*s, iv), "libgcrypt's GCM encryption");
        s->in.swap(s->out);
        return Prepared{[s, iv] {
                            gcry_cipher_hd_t h = s->h.get();
                            s->ok = gcry_cipher_setiv(h, iv, 12) == 0 && gcry_cipher_final(h) == 0 &&
                                    gcry_cipher_decrypt(h, s->out.data(), s->out.size(), s->in.data(),
                                                        s->in.size()) == 0 &&
                                    gcry_cipher_checktag(h, s->tag, sizeof s->tag) == 0;
                        },
                        [s] { return s->ok ? s->out : Bytes{}; }};
    };
}

Side gcrypt_gcm_oneshot(std::size_t key_len, std::size_t n, const unsigned char* key, const unsigned char* iv) {
    return [=] {
        const int algo = key_len == 16 ? GCRY_CIPHER_AES128 : key_len == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES256;
        auto s = open_cipher(algo, GCRY_CIPHER_MODE_GCM, n);
        // Key setup is part of the timed work here, unlike in gcrypt_gcm.
        return Prepared{[=] { s->ok = gcry_cipher_setkey(s->h.get(), key, key_len) == 0 && gcm_encrypt(*s, iv); },
                        [s] { return with_tag(*s); }};
    };
}

Side gcrypt_hash(int algo, std::size_t n) {
    return [=] {
        gcrypt_ready();
        auto in = std::make_shared<Bytes>(message(n));
        auto out = std::make_shared<Bytes>(gcry_md_get_algo_dlen(algo));
        // This call returns no status, so there is no ok flag and the digest is handed out as it
        // stands.
        return Prepared{[=] { gcry_md_hash_buffer(algo, out->data(), in->data(), in->size()); },
                        [=] { return *out; }};
    };
}

Side gcrypt_mac(int algo, const unsigned char* key, std::size_t key_len, std::size_t n) {
    struct Mac {
        std::unique_ptr<gcry_mac_handle, decltype(&close_mac)> h{nullptr, close_mac};
        Bytes in, out;
        bool ok = false;
    };
    return [=] {
        gcrypt_ready();
        auto s = std::make_shared<Mac>();
        gcry_mac_hd_t h = nullptr;
        require(gcry_mac_open(&h, algo, 0, nullptr) == 0, "gcry_mac_open");
        s->h.reset(h);
        s->in = message(n);
        s->out.resize(gcry_mac_get_algo_maclen(algo));
        return Prepared{[=] {
                            gcry_mac_hd_t m = s->h.get();
                            // gcry_mac_read takes the buffer size in len and writes back the
                            // length produced; a shorter MAC counts as a failure.
                            std::size_t len = s->out.size();
                            // The handle is used again by each operation, so what the last message
                            // left is cleared before the key is set.
                            s->ok = gcry_mac_reset(m) == 0 && gcry_mac_setkey(m, key, key_len) == 0 &&
                                    gcry_mac_write(m, s->in.data(), s->in.size()) == 0 &&
                                    gcry_mac_read(m, s->out.data(), &len) == 0 && len == s->out.size();
                        },
                        [s] { return s->ok ? s->out : Bytes{}; }};
    };
}

Side gcrypt_pbkdf2(int digest, const unsigned char* password, std::size_t password_len, const unsigned char* salt,
                   std::size_t salt_len, int iterations, std::size_t key_len) {
    return [=] {
        gcrypt_ready();
        auto out = std::make_shared<Bytes>(key_len);
        // Shared, because the operation sets it and the output closure reads it later.
        auto ok = std::make_shared<bool>(false);
        return Prepared{[=] {
                            *ok = gcry_kdf_derive(password, password_len, GCRY_KDF_PBKDF2, digest, salt, salt_len,
                                                  static_cast<unsigned long>(iterations), key_len,
                                                  out->data()) == 0;
                        },
                        [=] { return *ok ? *out : Bytes{}; }};
    };
}

}  // namespace qvbench
