// Random bytes as callers draw them: 32-byte keys from one thread and from
// eight at once (each thread has its own generator; the shared pools are
// stirred under the library lock).
#include <benchmark/benchmark.h>

#include "quelvor.h"

namespace {

void rng_key_bytes(benchmark::State& state) {
    unsigned char key[32];
    for (auto _ : state) benchmark::DoNotOptimize(RNG_KeyBytes(key, sizeof key, nullptr, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 32);
}
BENCHMARK(rng_key_bytes)->Name("RNG_KeyBytes/32")->Threads(1)->Threads(8)->UseRealTime();

void rng_nonce_data(benchmark::State& state) {
    unsigned char key[32];
    for (auto _ : state) benchmark::DoNotOptimize(RNG_NonceData(key, sizeof key));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 32);
}
BENCHMARK(rng_nonce_data)->Name("RNG_NonceData/32")->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
