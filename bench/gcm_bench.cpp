// AES-GCM on a key handle (one 16 KiB message per call, a 12-byte IV) and
// CMAC-AES-128 through MAC_Bytes, beside the same work in the system's
// libcrypto. The decryption cases take a message whose tag checks.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdint>
#include <vector>

#include "quelvor.h"

namespace {

// Both sides build their plaintext with this function, so a GCM or CMAC row and its libcrypto
// counterpart process equal bytes.
std::vector<unsigned char> message(std::size_t n) {
    std::vector<unsigned char> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<unsigned char>(i * 131 + 7);
    return m;
}

// The callers pass a length with the key, and a shorter key is simply the front of this array.
const unsigned char kKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
// With 12 bytes, GCM forms its first counter block by appending a 32-bit 1. Any other length would
// add a hashing step to each message.
const unsigned char kIv[12] = {0xca, 0xfe, 0xba, 0xbe, 0xfa, 0xce, 0xdb, 0xad, 0xde, 0xca, 0xf8, 0x88};
// Twenty bytes do not fill whole 16-byte blocks: GHASH takes two, the second padded with 12 zero
// bytes.
const unsigned char kAad[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

void gcm_next(benchmark::State& state, int32_t key_length, bool encrypt) {
    const auto n = static_cast<int32_t>(state.range(0));
    auto in = message(static_cast<std::size_t>(n));
    std::vector<unsigned char> out(in.size()), tag(16);
    // The key is set up once, outside the loop, and the handle is reused for each message.
    const int32_t h = GCM_InitKey(kKey, key_length, 0);
    // For decryption the message is first encrypted once. After the swap, in holds the ciphertext
    // and tag its matching tag, while out holds the old plaintext and is free to be overwritten.
    if (!encrypt) {
        GCM_NextEncrypt(h, out.data(), n, tag.data(), 16, in.data(), n, kIv, 12, kAad, sizeof kAad);
        in.swap(out);
    }
    int32_t rc = 0;
    for (auto _ : state) {
        // OR-ing the results means that one nonzero code in any pass survives to the check after
        // the loop, with no branch on it inside the timed region.
        rc |= encrypt ? GCM_NextEncrypt(h, out.data(), n, tag.data(), 16, in.data(), n, kIv, 12, kAad, sizeof kAad)
                      : GCM_NextDecrypt(h, out.data(), n, in.data(), n, kIv, 12, kAad, sizeof kAad, tag.data(), 16);
        benchmark::ClobberMemory();
    }
    GCM_FinishKey(h);
    if (h == 0 || rc != 0) state.SkipWithError("GCM call failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

const EVP_CIPHER* gcm_cipher(int key_length) {
    // Any length other than 16 or 24 selects AES-256.
    return key_length == 16 ? EVP_aes_128_gcm() : key_length == 24 ? EVP_aes_192_gcm() : EVP_aes_256_gcm();
}

void gcm_libcrypto(benchmark::State& state, int key_length, bool encrypt) {
    const auto n = static_cast<int>(state.range(0));
    auto in = message(static_cast<std::size_t>(n));
    std::vector<unsigned char> out(in.size()), tag(16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order is fixed by GCM: additional data before the message, and the expected tag set
    // before the final call when decrypting but read after it when encrypting. The key is passed
    // on each run, so its expansion is timed here.
    auto run = [&](bool enc) {
        EVP_CipherInit_ex(ctx, gcm_cipher(key_length), nullptr, kKey, kIv, enc ? 1 : 0);
        // A null output pointer tells libcrypto that these bytes are additional data, to be
        // authenticated but not encrypted.
        EVP_CipherUpdate(ctx, nullptr, &len, kAad, sizeof kAad);
        EVP_CipherUpdate(ctx, out.data(), &len, in.data(), n);
        if (!enc) EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
        // When decrypting, this is where the tag is compared, and a mismatch returns 0. One such 0
        // clears the accumulated ok below for good.
        const int ok = EVP_CipherFinal_ex(ctx, out.data() + len, &len);
        if (enc) EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
        return ok;
    };
    if (!encrypt) {
        run(true);
        in.swap(out);
    }
    int ok = 1;
    for (auto _ : state) {
        ok &= run(encrypt);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) state.SkipWithError("libcrypto GCM failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void cmac_aes128(benchmark::State& state) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    unsigned char tag[16];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MAC_Bytes(tag, 16, m.data(), static_cast<int32_t>(m.size()), kKey, 16, OPT_CMAC_AES128));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void cmac_aes128_libcrypto(benchmark::State& state) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    char cipher[] = "AES-128-CBC";
    // The parameter takes a non-const char pointer, hence the local array, and a size of 0 means
    // that the string's length is measured. CMAC is told its block cipher through the name of the
    // CBC form.
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0),
                                 OSSL_PARAM_construct_end()};
    unsigned char tag[16];
    std::size_t len = 0;
    for (auto _ : state) {
        // Each init starts a fresh MAC with the key, so key set-up is timed per message, as with
        // the one-shot MAC_Bytes. Fetching the algorithm and making the context stay outside.
        EVP_MAC_init(ctx, kKey, 16, params);
        EVP_MAC_update(ctx, m.data(), m.size());
        EVP_MAC_final(ctx, tag, &len, sizeof tag);
        benchmark::ClobberMemory();
    }
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_CAPTURE(gcm_next, GCM_NextEncrypt_128, 16, true)->Arg(16384);
BENCHMARK_CAPTURE(gcm_next, GCM_NextDecrypt_128, 16, false)->Arg(16384);
BENCHMARK_CAPTURE(gcm_next, GCM_NextEncrypt_256, 32, true)->Arg(16384);
BENCHMARK_CAPTURE(gcm_libcrypto, aes128_gcm_encrypt, 16, true)->Arg(16384);
BENCHMARK_CAPTURE(gcm_libcrypto, aes128_gcm_decrypt, 16, false)->Arg(16384);
BENCHMARK_CAPTURE(gcm_libcrypto, aes256_gcm_encrypt, 32, true)->Arg(16384);
// 64 bytes are 4 AES blocks, where the set-up shows; 16384 bytes are 1024.
BENCHMARK(cmac_aes128)->Arg(64)->Arg(16384);
BENCHMARK(cmac_aes128_libcrypto)->Arg(64)->Arg(16384);

}  // namespace
