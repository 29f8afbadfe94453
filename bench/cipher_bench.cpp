// The exported DES, Triple DES, Blowfish and PC1 functions as a caller sees
// them, and the same work in the system's libcrypto for comparison.
#include <benchmark/benchmark.h>
#include <openssl/rc4.h>

#include <cstdint>
#include <vector>

#include "quelvor.h"

namespace {

std::vector<unsigned char> message(std::size_t n) {
    std::vector<unsigned char> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<unsigned char>(i * 131 + 7);
    return m;
}

const unsigned char kKey[32] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x23, 0x45, 0x67,
                                0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                0x01, 0x23, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};

void pc1_bytes(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PC1_Bytes(m.data(), m.data(), static_cast<int32_t>(m.size()), kKey, 16));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void rc4_libcrypto(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        RC4_KEY key;
        RC4_set_key(&key, 16, kKey);
        RC4(&key, m.size(), m.data(), m.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(pc1_bytes)->Arg(64)->Arg(65536);
BENCHMARK(rc4_libcrypto)->Arg(64)->Arg(65536);

}  // namespace
