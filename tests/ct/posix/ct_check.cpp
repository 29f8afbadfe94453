// The constant-time check, run under valgrind's memcheck (see ct.cmake).
// Every secret (keys, plaintexts, tags, padded plaintexts, passwords) is
// marked undefined before the call that takes it; memcheck then reports any
// conditional jump or memory address computed from it, in the library or
// here. The library declares its public answers (a comparison's result, the
// length a padding removes) defined again; this program re-defines an output
// before it looks at it, and never branches on a secret.
//
// Exit status: 0 when every call gave the expected answer (memcheck's own
// reports make valgrind exit 1), 1 for a wrong answer, 77 when the processor
// (as valgrind presents it) has no AES-NI or carry-less multiply, so that the
// hardware paths this check is about would not run.
#include <valgrind/memcheck.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/rijndael.hpp"
#include "err/memory.hpp"
#include "gcm/ghash.hpp"
#include "platform/cpu.hpp"
#include "quelvor.h"

namespace {

int failures = 0;

std::int32_t len(const std::vector<std::uint8_t>& v) { return static_cast<std::int32_t>(v.size()); }

void secret(const void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
void reveal(const void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }

void expect(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + 37 * i + (i >> 3));
    return v;
}

// ct_equal itself: equal and unequal inputs, the answer declared public.
void comparisons() {
    for (const bool same : {true, false}) {
        std::vector<std::uint8_t> a = pattern(16, 1), b = a;
        if (!same) b[9] ^= 0x20;
        secret(a.data(), a.size());
        secret(b.data(), b.size());
        expect(quelvor::ct_equal(a.data(), b.data(), a.size()) == same, "ct_equal");
    }
}

// AES-128/192/256 in every mode, both directions, one call and through a
// handle, with the key and the plaintext secret (the IV is public).
void aes() {
    using BytesMode = std::int32_t (*)(unsigned char*, const unsigned char*, std::int32_t, const unsigned char*,
                                       std::uint32_t, const char*, const unsigned char*);
    using Init = std::int32_t (*)(const unsigned char*, std::uint32_t, const char*, const unsigned char*);
    using Update = std::int32_t (*)(std::int32_t, unsigned char*, std::int32_t);
    using Final = std::int32_t (*)(std::int32_t);
    struct Family {
        std::size_t key;
        BytesMode bytes;
        Init init;
        Update update;
        Final final;
    };
    const Family families[] = {{16, AES128_BytesMode, AES128_Init, AES128_Update, AES128_Final},
                               {24, AES192_BytesMode, AES192_Init, AES192_Update, AES192_Final},
                               {32, AES256_BytesMode, AES256_Init, AES256_Update, AES256_Final}};
    const std::vector<std::uint8_t> iv = pattern(16, 7);
    for (const Family& f : families) {
        for (const char* mode : {"ECB", "CBC", "CFB", "OFB", "CTR"}) {
            std::vector<std::uint8_t> key = pattern(f.key, 3), plain = pattern(64, 5), ct(64), back(64);
            const std::vector<std::uint8_t> want = plain;
            secret(key.data(), key.size());
            secret(plain.data(), plain.size());
            expect(f.bytes(ct.data(), plain.data(), 64, key.data(), 1, mode, iv.data()) == 0, mode);
            expect(f.bytes(back.data(), ct.data(), 64, key.data(), 0, mode, iv.data()) == 0, mode);
            std::vector<std::uint8_t> stream = plain;
            const std::int32_t h = f.init(key.data(), 1, mode, iv.data());
            expect(h != 0, "Init");
            expect(f.update(h, stream.data(), 32) == 0 && f.update(h, stream.data() + 32, 32) == 0, "Update");
            expect(f.final(h) == 0, "Final");
            reveal(back.data(), back.size());
            reveal(ct.data(), ct.size());
            reveal(stream.data(), stream.size());
            expect(back == want && stream == ct, "AES round trip");
        }
    }
}

// GCM: the key and plaintext secret when sealing; the key and the tag secret
// when opening (the ciphertext is public), with a right and a wrong tag.
void gcm() {
    for (const std::size_t klen : {16u, 32u}) {
        std::vector<std::uint8_t> key = pattern(klen, 11), plain = pattern(67, 13), ct(67), tag(16), back(67);
        const std::vector<std::uint8_t> iv = pattern(12, 17), aad = pattern(20, 19), want = plain;
        secret(key.data(), key.size());
        secret(plain.data(), plain.size());
        expect(GCM_Encrypt(ct.data(), 67, tag.data(), 16, plain.data(), 67, key.data(), len(key), iv.data(), 12,
                           aad.data(), 20, 0) == 0,
               "GCM_Encrypt");
        reveal(ct.data(), ct.size());  // the ciphertext and the tag are sent
        reveal(tag.data(), tag.size());
        for (const bool forged : {false, true}) {
            std::vector<std::uint8_t> t = tag;
            if (forged) t[5] ^= 1;
            secret(t.data(), t.size());
            const std::int32_t rc = GCM_Decrypt(back.data(), 67, ct.data(), 67, key.data(), len(key), iv.data(), 12,
                                                aad.data(), 20, t.data(), 16, 0);
            expect(rc == (forged ? -DECRYPT_ERROR : 0), "GCM_Decrypt");
        }
        // Through a prepared key as well.
        const std::int32_t h = GCM_InitKey(key.data(), len(key), 0);
        expect(h != 0, "GCM_InitKey");
        std::vector<std::uint8_t> t = tag;
        secret(t.data(), t.size());
        expect(GCM_NextDecrypt(h, back.data(), 67, ct.data(), 67, iv.data(), 12, aad.data(), 20, t.data(), 16) == 0,
               "GCM_NextDecrypt");
        expect(GCM_FinishKey(h) == 0, "GCM_FinishKey");
        reveal(back.data(), back.size());
        expect(back == want, "GCM round trip");
    }
}

// AES key wrap: the KEK and the key data secret, the wrapped key public.
void key_wrap() {
    for (const std::uint32_t opt : {CIPHER_OPT_AES128, CIPHER_OPT_AES256}) {
        const std::size_t klen = opt == CIPHER_OPT_AES128 ? 16 : 32;
        std::vector<std::uint8_t> kek = pattern(klen, 23), data = pattern(32, 29), wrapped(40), back(32);
        const std::vector<std::uint8_t> want = data;
        secret(kek.data(), kek.size());
        secret(data.data(), data.size());
        expect(CIPHER_KeyWrap(wrapped.data(), 40, data.data(), 32, kek.data(), len(kek), opt) == 40, "KeyWrap");
        reveal(wrapped.data(), wrapped.size());
        for (const bool forged : {false, true}) {
            std::vector<std::uint8_t> w = wrapped;
            if (forged) w[17] ^= 4;
            const std::int32_t rc = CIPHER_KeyUnwrap(back.data(), 32, w.data(), 40, kek.data(), len(kek), opt);
            expect(rc == (forged ? -DECRYPT_ERROR : 32), "KeyUnwrap");
        }
    }
}

// HMAC with SHA-1, SHA-256 and SHA-512 and CMAC with AES: key and message
// secret; PBKDF2 with a secret password.
void macs() {
    for (const std::uint32_t opt : {OPT_HASH_SHA1, OPT_HASH_SHA256, OPT_HASH_SHA512, OPT_CMAC_AES128,
                                    OPT_CMAC_AES256}) {
        const std::size_t klen = opt == OPT_CMAC_AES128 ? 16 : opt == OPT_CMAC_AES256 ? 32 : 40;
        std::vector<std::uint8_t> key = pattern(klen, 31), msg = pattern(150, 37), mac(64);
        secret(key.data(), key.size());
        secret(msg.data(), msg.size());
        expect(MAC_Bytes(mac.data(), 64, msg.data(), 150, key.data(), len(key), opt) > 0, "MAC_Bytes");
    }
    std::vector<std::uint8_t> pw = pattern(12, 41), salt = pattern(16, 43), out(40);
    secret(pw.data(), pw.size());
    expect(PBE_Kdf2(out.data(), 40, pw.data(), 12, salt.data(), 16, 3, OPT_HASH_SHA256) == 0, "PBE_Kdf2");
}

// Unpadding of a decrypted plaintext, which is secret: right padding of each
// length and wrong ones; the length removed is the public answer.
void unpadding() {
    for (const std::int32_t block : {8, 16}) {
        for (std::int32_t pad = 0; pad <= block + 1; ++pad) {
            std::vector<std::uint8_t> in = pattern(32, 47), out(32);
            for (std::int32_t i = 0; i < pad && i < 32; ++i) in[31 - i] = static_cast<std::uint8_t>(pad);
            const bool valid = pad >= 1 && pad <= block;
            if (pad == 3) in[30] ^= 0x80;  // one wrong byte inside the padding
            secret(in.data(), in.size());
            const std::int32_t rc = PAD_UnpadBytes(out.data(), 32, in.data(), 32, block, 0);
            expect(rc == (valid && pad != 3 ? 32 - pad : -DECRYPT_ERROR), "PAD_UnpadBytes");
        }
    }
}

// The DES weak-key check on a secret key (three parts, the weak one last, or
// none weak); it sets the parity bits first.
void des_weak_keys() {
    for (const bool weak : {false, true}) {
        std::vector<std::uint8_t> key = pattern(24, 67);
        if (weak) std::memcpy(key.data() + 16, "\x1F\x1F\x1F\x1F\x0E\x0E\x0E\x0E", 8);
        secret(key.data(), key.size());
        expect(DES_CheckKey(key.data(), 24) == (weak ? WEAK_KEY_ERROR : 0), "DES_CheckKey");
    }
}

// The variable-block engine (the AES_ functions): every key and block size,
// ECB and CBC, both ways (key and data secret).
void variable_block() {
    const std::vector<std::uint8_t> iv = pattern(32, 61);
    for (const int key_bits : {128, 192, 256})
        for (const int block_bits : {128, 192, 256})
            for (const char* mode : {"ECB", "CBC"})
                for (const int direction : {1, 0}) {
                    std::vector<std::uint8_t> key = pattern(32, 53), data = pattern(96, 59), out(96);
                    secret(key.data(), key.size());
                    secret(data.data(), data.size());
                    expect(AES_BytesMode(out.data(), data.data(), 96, key.data(), key_bits, block_bits, direction,
                                         mode, iv.data()) == 0,
                           "AES_BytesMode");
                }
}

}  // namespace

int main(int argc, char** argv) {
    // The check of the check: a branch on a secret must be reported.
    if (argc > 1 && std::strcmp(argv[1], "--branch-on-secret") == 0) {
        std::vector<std::uint8_t> key = pattern(16, 3);
        secret(key.data(), key.size());
        if (key[0] == 3) std::printf("branched on a secret\n");
        return 0;
    }
    // --any-engine: check the engines in use even when they are the portable
    // ones (the suite runs it so with QUELVOR_CPU=portable); without it, a
    // processor that lacks the instructions skips the check of the hardware
    // paths.
    const bool any_engine = argc > 1 && std::strcmp(argv[1], "--any-engine") == 0;
    const char* aes_engine = quelvor::aes_impl().name;
    const char* ghash_engine = quelvor::ghash_impl().name;
    const quelvor::CpuFeatures& cpu = quelvor::cpu_features();
    std::printf("AES engine: %s, GHASH engine: %s, AES_ engine: %s, SHA-NI: %s, AVX2: %s, under valgrind: %s\n",
                aes_engine, ghash_engine, quelvor::rijndael_impl().name, cpu.sha_ni ? "yes" : "no",
                cpu.avx2 ? "yes" : "no", RUNNING_ON_VALGRIND ? "yes" : "no");
    if (!any_engine && (!cpu.aes_ni || !cpu.pclmul)) {
        std::printf("no AES-NI or carry-less multiply here: the hardware paths cannot be checked\n");
        return 77;
    }
    comparisons();
    aes();
    gcm();
    key_wrap();
    macs();
    unpadding();
    des_weak_keys();
    variable_block();
    std::printf("%s\n", failures == 0 ? "every answer as expected" : "wrong answers");
    return failures == 0 ? 0 : 1;
}
