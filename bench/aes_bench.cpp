// The exported AES functions as a caller sees them (streaming Update per mode,
// one-shot BytesMode with its key set-up, the variable-block AES_ engine) and
// the same work in the system's libcrypto for comparison.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "quelvor.h"

namespace {

// Byte i is (i * 131 + 7) mod 256, so the data is the same on every run: 7, 138, 13 and so on. As
// 131 is odd, any 256 bytes in a row hold each value once.
std::vector<unsigned char> message(std::size_t n) {
    std::vector<unsigned char> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<unsigned char>(i * 131 + 7);
    return m;
}

// One 32-byte array serves each key size: a 128-bit key is its first 16 bytes, and aes_variable
// passes 256 bits and so uses it whole.
const unsigned char kKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
// Sixteen bytes are written out and the other 16 are zero. The full 32 are needed when
// aes_variable runs with a 256-bit block, because a CBC IV is as long as the block.
const unsigned char kIv[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Update on one open context; encrypt selects the direction.
void aes_update(benchmark::State& state, int32_t (*init)(const unsigned char*, uint32_t, const char*, const unsigned char*),
                const char* mode, uint32_t encrypt) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    // The context is opened before the loop, so key expansion stays out of the measured time.
    const int32_t h = init(kKey, encrypt, mode, kIv);
    for (auto _ : state) {
        // Update overwrites m, so each pass takes the previous pass's output as its input. The
        // length never changes, and 65536 bytes are 4096 whole 16-byte blocks, which ECB and CBC
        // need.
        benchmark::DoNotOptimize(AES128_Update(h, m.data(), static_cast<int32_t>(m.size())));
        benchmark::ClobberMemory();
    }
    AES128_Final(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// One call per message: key expansion included.
void aes128_bytes_mode(benchmark::State& state, const char* mode) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Input and output are the same buffer, and the key, mode and IV are handed over again on
        // each call, which puts the set-up inside the timed region.
        benchmark::DoNotOptimize(
            AES128_BytesMode(m.data(), m.data(), static_cast<int32_t>(m.size()), kKey, 1, mode, kIv));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Only the block size varies between the rows; the key stays at 256 bits and the mode at CBC.
void aes_variable(benchmark::State& state, int32_t block_bits) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            AES_BytesMode(m.data(), m.data(), static_cast<int32_t>(m.size()), kKey, 256, block_bits, 1, "CBC", kIv));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void evp_cipher(benchmark::State& state, const EVP_CIPHER* (*cipher)(), int encrypt) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The cipher comes in as a getter function and is called once here. It also fixes how much of
    // kKey is read: 16 bytes for the AES-128 ciphers, 32 for AES-256.
    EVP_CipherInit_ex(ctx, cipher(), nullptr, kKey, kIv, encrypt);
    // With padding on, decryption holds back the last block of each update, and the output would
    // no longer line up with the input in the shared buffer. The call follows the init because it
    // acts on a context that is already set up.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    for (auto _ : state) {
        EVP_CipherUpdate(ctx, m.data(), &len, m.data(), static_cast<int>(m.size()));
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_CAPTURE(aes_update, AES128_ECB, AES128_Init, "ECB", 1)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES128_CBC_encrypt, AES128_Init, "CBC", 1)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES128_CBC_decrypt, AES128_Init, "CBC", 0)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES128_CTR, AES128_Init, "CTR", 1)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES128_CFB_decrypt, AES128_Init, "CFB", 0)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES128_OFB, AES128_Init, "OFB", 1)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES256_CBC_encrypt, AES256_Init, "CBC", 1)->Arg(65536);
BENCHMARK_CAPTURE(aes_update, AES256_CTR, AES256_Init, "CTR", 1)->Arg(65536);
BENCHMARK_CAPTURE(evp_cipher, aes128_ecb, EVP_aes_128_ecb, 1)->Arg(65536);
BENCHMARK_CAPTURE(evp_cipher, aes128_cbc_encrypt, EVP_aes_128_cbc, 1)->Arg(65536);
BENCHMARK_CAPTURE(evp_cipher, aes128_cbc_decrypt, EVP_aes_128_cbc, 0)->Arg(65536);
BENCHMARK_CAPTURE(evp_cipher, aes128_ctr, EVP_aes_128_ctr, 1)->Arg(65536);
BENCHMARK_CAPTURE(evp_cipher, aes256_cbc_encrypt, EVP_aes_256_cbc, 1)->Arg(65536);
// At 64 bytes one key set-up is spread over 4 blocks and weighs heavily; at 4096 bytes it is
// spread over 256.
BENCHMARK_CAPTURE(aes128_bytes_mode, CBC, "CBC")->Arg(64)->Arg(4096);
// 4096 bytes are whole blocks at both sizes: 256 blocks of 16 bytes or 128 blocks of 32.
BENCHMARK_CAPTURE(aes_variable, AES_256_128, 128)->Arg(4096);
BENCHMARK_CAPTURE(aes_variable, AES_256_256, 256)->Arg(4096);

}  // namespace
