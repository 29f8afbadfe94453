// Hex and Base64 codecs on 64 KiB, each way, on the portable loops and on
// what the processor offers at load (the same rows when it offers nothing
// more), with libcrypto's Base64 block functions beside them.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encode/base64.hpp"
#include "encode/hex.hpp"
#include "platform/cpu.hpp"

namespace {

namespace q = quelvor;

enum class Codec { hex_encode, hex_decode, base64_encode, base64_decode };

void bench_codec(benchmark::State& state, Codec codec, bool vector) {
    // The mask is process-wide and must be set before any codec call. An empty feature set leaves
    // the codecs only their portable loops, while the full set lets them use whatever the
    // processor has. It is reset at the end so that it does not leak into other benchmarks.
    if (vector) q::cpu_features_mask_for_tests(q::cpu_features_all());
    else q::cpu_features_mask_for_tests(q::CpuFeatures{});
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    std::vector<char> hex(2 * n + 1);
    // Each started group of 3 bytes becomes 4 characters, plus a terminator: for 65536 bytes that
    // is 21846 * 4 + 1 = 87385.
    std::vector<char> b64((n + 2) / 3 * 4 + 1);
    // Both texts are made before the loop whatever the codec, because the decode rows need valid
    // input from their first pass.
    q::hex_encode(hex.data(), static_cast<std::int32_t>(hex.size() - 1), bytes.data(), n, q::HexCase::upper);
    q::base64_encode(b64.data(), static_cast<std::int32_t>(b64.size() - 1), bytes.data(), n);
    for (auto _ : state) {
        switch (codec) {
        case Codec::hex_encode:
            benchmark::DoNotOptimize(q::hex_encode(hex.data(), static_cast<std::int32_t>(hex.size() - 1),
                                                   bytes.data(), n, q::HexCase::upper));
            break;
        case Codec::hex_decode:
            // Decoding writes back the very bytes the text was made from, so the buffers hold the
            // same content on every pass.
            benchmark::DoNotOptimize(q::hex_decode_lenient(bytes.data(), n, hex.data()));
            break;
        case Codec::base64_encode:
            benchmark::DoNotOptimize(
                q::base64_encode(b64.data(), static_cast<std::int32_t>(b64.size() - 1), bytes.data(), n));
            break;
        case Codec::base64_decode:
            benchmark::DoNotOptimize(q::base64_decode(bytes.data(), n, b64.data()));
            break;
        }
        benchmark::ClobberMemory();
    }
    // The rate counts binary bytes in both directions, not characters, so encode and decode rows
    // can be compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    // A row that asked for vector code is still labelled portable when the processor lacks SSSE3.
    state.SetLabel(vector && q::cpu_features().ssse3 ? "ssse3" : "portable");
    q::cpu_features_reset_for_tests();
}

void libcrypto_base64(benchmark::State& state, bool decode) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // EVP_DecodeBlock does not trim the bytes that stand for padding. 65536 bytes encode to 87384
    // characters ending in two padding signs, which decode to 65538 bytes, hence the 2 extra.
    std::vector<unsigned char> bytes(n + 2);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    std::vector<unsigned char> b64((n + 2) / 3 * 4 + 1);
    // The returned count leaves out the terminator, so it is a multiple of 4, as EVP_DecodeBlock
    // requires. The call also prepares the text that the decode row reads.
    const int chars = EVP_EncodeBlock(b64.data(), bytes.data(), static_cast<int>(n));
    for (auto _ : state) {
        if (decode) benchmark::DoNotOptimize(EVP_DecodeBlock(bytes.data(), b64.data(), chars));
        else benchmark::DoNotOptimize(EVP_EncodeBlock(b64.data(), bytes.data(), static_cast<int>(n)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_CAPTURE(bench_codec, hex_encode_portable, Codec::hex_encode, false)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, hex_encode, Codec::hex_encode, true)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, hex_decode_portable, Codec::hex_decode, false)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, hex_decode, Codec::hex_decode, true)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, base64_encode_portable, Codec::base64_encode, false)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, base64_encode, Codec::base64_encode, true)->Arg(65536);
BENCHMARK_CAPTURE(libcrypto_base64, encode, false)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, base64_decode_portable, Codec::base64_decode, false)->Arg(65536);
BENCHMARK_CAPTURE(bench_codec, base64_decode, Codec::base64_decode, true)->Arg(65536);
BENCHMARK_CAPTURE(libcrypto_base64, decode, true)->Arg(65536);

}  // namespace
