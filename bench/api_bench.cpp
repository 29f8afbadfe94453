// The exported digest, MAC, KDF and data functions as a caller sees them, and
// the same work in the system's libcrypto for comparison.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <vector>

#include "quelvor.h"

namespace {

// The pattern depends only on the index, so both libraries digest identical input. The unnamed
// namespace gives the function internal linkage, which lets other bench files define one with the
// same name.
std::vector<unsigned char> message(std::size_t n) {
    std::vector<unsigned char> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<unsigned char>(i * 131 + 7);
    return m;
}

void hash_bytes(benchmark::State& state, uint32_t option) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    unsigned char out[64];
    for (auto _ : state) {
        // The call is told of 64 bytes of room whichever digest is chosen, though the digests
        // measured here run from 16 bytes (MD5) to 32 (SHA-256). The message is only read, so
        // every pass hashes the same bytes.
        benchmark::DoNotOptimize(HASH_Bytes(out, sizeof out, m.data(), static_cast<int32_t>(m.size()), option));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void hmac_bytes(benchmark::State& state, uint32_t option) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    // The key is 1, 2, 3 and 29 zero bytes. At 32 bytes it is shorter than the 64-byte block of
    // SHA-1 and SHA-256, so HMAC pads it and does not hash it first. hmac_libcrypto must keep the
    // same key for the rows to compare.
    const unsigned char key[32] = {1, 2, 3};
    unsigned char out[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MAC_Bytes(out, sizeof out, m.data(), static_cast<int32_t>(m.size()), key, sizeof key, option));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void hmac_libcrypto(benchmark::State& state, const EVP_MD* (*md)()) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    const unsigned char key[32] = {1, 2, 3};
    unsigned char out[64];
    unsigned int len = 0;
    for (auto _ : state) {
        // The one-shot HMAC takes the key on each call, so its key set-up is timed as well, just
        // as MAC_Bytes is handed the key every time.
        benchmark::DoNotOptimize(HMAC(md(), key, sizeof key, m.data(), m.size(), out, &len));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void kdf(benchmark::State& state, uint32_t option) {
    const unsigned char salt[16] = {9, 8, 7};
    unsigned char out[32];
    // Here the benchmark argument is the iteration count of the derivation and not a message size,
    // which is why the rate below is in items and not bytes.
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PBE_Kdf2(out, sizeof out, reinterpret_cast<const unsigned char*>("password"), 8,
                                          salt, sizeof salt, count, option));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void kdf_libcrypto(benchmark::State& state, const EVP_MD* (*md)()) {
    const unsigned char salt[16] = {9, 8, 7};
    unsigned char out[32];
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // PBKDF2 builds its output from digest-sized blocks and runs the full count for each. For
        // 32 bytes, SHA-1 (20 bytes) needs two blocks, or 20000 rounds at a count of 10000, while
        // SHA-256 and SHA-512 need one. Items are counted as 10000 either way, so SHA-1 rates
        // compare only with SHA-1 rates.
        benchmark::DoNotOptimize(PKCS5_PBKDF2_HMAC("password", 8, salt, sizeof salt, count, md(), sizeof out, out));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void crc(benchmark::State& state) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    // The checksum is the return value, and DoNotOptimize keeps the compiler from dropping a call
    // whose result is otherwise unused.
    for (auto _ : state) benchmark::DoNotOptimize(CRC_Bytes(m.data(), static_cast<int32_t>(m.size()), 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void hex(benchmark::State& state) {
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    // Two characters per byte and one spare for the terminator: 65536 bytes need 131073. The
    // encoder is given the size without the spare byte.
    std::vector<char> text(2 * m.size() + 1);
    std::vector<unsigned char> back(m.size());
    for (auto _ : state) {
        // Encoding must come first, as its text is what the decoder reads. One pass is a full
        // round trip but counts the n bytes once, so the rate covers both directions together.
        CNV_HexStrFromBytes(text.data(), static_cast<int32_t>(text.size() - 1), m.data(),
                            static_cast<int32_t>(m.size()));
        benchmark::DoNotOptimize(CNV_BytesFromHexStr(back.data(), static_cast<int32_t>(back.size()), text.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// A 64-byte message fills one MD5, RMD160 or SHA-256 block exactly, and the padding forces a
// second, so this size shows the per-call cost. At 65536 bytes the padding is one block in 1025.
BENCHMARK_CAPTURE(hash_bytes, MD5, OPT_HASH_MD5)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hash_bytes, MD2, OPT_HASH_MD2)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hash_bytes, RMD160, OPT_HASH_RMD160)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hash_bytes, SHA256, OPT_HASH_SHA256)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hmac_bytes, SHA1, OPT_HASH_SHA1)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hmac_libcrypto, SHA1, EVP_sha1)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hmac_bytes, SHA256, OPT_HASH_SHA256)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(hmac_libcrypto, SHA256, EVP_sha256)->Arg(64)->Arg(65536);
BENCHMARK_CAPTURE(kdf, SHA1, OPT_HASH_SHA1)->Arg(10000);
BENCHMARK_CAPTURE(kdf_libcrypto, SHA1, EVP_sha1)->Arg(10000);
BENCHMARK_CAPTURE(kdf, SHA256, OPT_HASH_SHA256)->Arg(10000);
BENCHMARK_CAPTURE(kdf_libcrypto, SHA256, EVP_sha256)->Arg(10000);
BENCHMARK_CAPTURE(kdf, SHA512, OPT_HASH_SHA512)->Arg(10000);
BENCHMARK_CAPTURE(kdf_libcrypto, SHA512, EVP_sha512)->Arg(10000);
BENCHMARK(crc)->Arg(65536);
BENCHMARK(hex)->Arg(65536);

}  // namespace
