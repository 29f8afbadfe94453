// The block-cipher and GHASH engines side by side, each chosen by name: the
// table-driven reference, the constant-time portable engines and the ones
// for this CPU, on 64 KiB. An engine this CPU cannot run is reported as
// skipped; the best one is put back after each row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/rijndael.hpp"
#include "gcm/ghash.hpp"

namespace {

namespace q = quelvor;

// Static initialisation walks the three engine lists and registers a benchmark for each engine and
// variant; Google Benchmark calls the functions back later. A callback first finds out whether its
// engine can run, then prepares message, key and context outside the timed loop. The cipher
// callbacks share the library's current engine selection: they switch it, and put the best engine
// back once their context is wiped. GHASH is called straight on the engine given, with no
// selection to undo.
std::vector<std::uint8_t> message(std::size_t n) {
    std::vector<std::uint8_t> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return m;
}

// The accumulator z runs on from one pass to the next, as in one long message; 65536 bytes give
// 65536 / 16 = 4096 blocks a pass. The table is filled from h before timing starts, so key setup
// is not in the figure.
void ghash_engine(benchmark::State& state, const q::GhashImpl* impl) {
    if (!impl->usable()) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    static q::GhashTable table;
    const std::uint8_t h[16] = {0x66, 0xe9, 0x4b, 0xd4, 0xef, 0x8a, 0x2c, 0x3b,
                                0x88, 0x4c, 0xfa, 0x59, 0xca, 0x34, 0x2b, 0x2e};
    impl->init(table, h);
    std::uint8_t z[16] = {};
    for (auto _ : state) {
        impl->absorb(table, z, m.data(), m.size() / 16);
        benchmark::DoNotOptimize(z);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The variable-block cipher: one engine, one key and block length, ECB or
// CBC in one direction, over the whole message.
struct RijndaelRow {
    const q::RijndaelImpl* impl;
    int key_bits, block_bits;
    std::int32_t mode;
    std::uint32_t encrypt;
};

void rijndael_engine(benchmark::State& state, RijndaelRow row) {
    // Neither rijndael_init nor rijndael_transform takes an engine, so the choice has to be made
    // here, before both.
    if (!q::rijndael_impl_select(*row.impl)) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    auto m = message(static_cast<std::size_t>(state.range(0)));
    // 32 bytes cover the longest key; a 192-bit key uses the first 192 / 8 = 24. The same bytes
    // serve as the IV, and the longest block is 32 bytes too.
    const auto key = message(32);
    q::RijndaelContext ctx;
    q::rijndael_init(ctx, row.mode, key.data(), static_cast<std::size_t>(row.key_bits / 8), row.block_bits, key.data(),
                     row.encrypt);
    for (auto _ : state) {
        // In place, so each pass works on what the last one left; ClobberMemory makes the compiler
        // carry out these writes.
        q::rijndael_transform(ctx, m.data(), m.data(), m.size());
        benchmark::ClobberMemory();
    }
    q::rijndael_wipe(&ctx);
    q::rijndael_impl_select_best();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void register_rijndael() {
    // Each engine gets 3 key lengths x 3 block lengths x 4 mode rows = 36 benchmarks. They keep
    // the address of impl until they run, so the list's elements must outlive this loop.
    for (const q::RijndaelImpl& impl : q::rijndael_impls())
        for (int key_bits : {128, 192, 256})
            for (int block_bits : {128, 192, 256})
                for (const auto& [mode, encrypt, what] :
                     {std::tuple{0, 1u, "ECB_encrypt"}, std::tuple{0, 0u, "ECB_decrypt"},
                      std::tuple{1, 1u, "CBC_encrypt"}, std::tuple{1, 0u, "CBC_decrypt"}}) {
                    const std::string name = std::string("AES_/") + impl.name + "/" + std::to_string(key_bits) + "_" +
                                             std::to_string(block_bits) + "/" + what;
                    // 64 KiB rounded down to whole 192-bit blocks.
                    benchmark::RegisterBenchmark(name.c_str(), rijndael_engine,
                                                 RijndaelRow{&impl, key_bits, block_bits, mode, encrypt})
                        ->Arg(65520);
                }
}

// AES through an engine's mode loops (ECB, CBC both ways, CTR) and GCM's
// counter mode, with a 128-bit key.
struct AesRow {
    const q::AesImpl* impl;
    std::int32_t mode;
    std::uint32_t encrypt;
};

void aes_engine(benchmark::State& state, AesRow row) {
    if (!q::aes_impl_select(*row.impl)) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    auto m = message(static_cast<std::size_t>(state.range(0)));
    const auto key = message(32);
    q::AesContext ctx;
    q::aes_init(ctx, row.mode, key.data(), 16, key.data(), row.encrypt);
    for (auto _ : state) {
        // Called on the engine itself, with a count of blocks, not bytes: 65536 / 16 = 4096.
        row.impl->whole_blocks(ctx, m.data(), m.data(), m.size() / 16);
        benchmark::ClobberMemory();
    }
    q::aes_wipe(&ctx);
    q::aes_impl_select_best();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void aes_engine_ctr32(benchmark::State& state, const q::AesImpl* impl) {
    if (!q::aes_impl_select(*impl)) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    auto m = message(static_cast<std::size_t>(state.range(0)));
    const auto key = message(32);
    q::AesContext ctx;
    // No IV goes into the context; the counter state is kept in cache, which ctr32_start must fill
    // before the first ctr32_xor.
    q::aes_init(ctx, 0, key.data(), 16, nullptr, 1);
    std::uint8_t e_j0[16];
    std::uint32_t cache[4];
    impl->ctr32_start(ctx, key.data(), e_j0, cache);
    for (auto _ : state) {
        // In GCM with a 96-bit nonce, counter 1 is kept for the tag and the data starts at 2. Each
        // pass is given 2 again instead of counting on.
        impl->ctr32_xor(ctx, key.data(), cache, 2, m.data(), m.data(), m.size());
        benchmark::ClobberMemory();
    }
    q::aes_wipe(&ctx);
    q::aes_impl_select_best();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void register_aes() {
    for (const q::AesImpl& impl : q::aes_impls()) {
        for (const auto& [mode, encrypt, what] :
             {std::tuple{0, 1u, "ECB_encrypt"}, std::tuple{0, 0u, "ECB_decrypt"}, std::tuple{1, 1u, "CBC_encrypt"},
              std::tuple{1, 0u, "CBC_decrypt"}, std::tuple{4, 1u, "CTR"}}) {
            const std::string name = std::string("AES128/") + impl.name + "/" + what;
            benchmark::RegisterBenchmark(name.c_str(), aes_engine, AesRow{&impl, mode, encrypt})->Arg(65536);
        }
        const std::string name = std::string("AES128/") + impl.name + "/GCM_CTR32";
        benchmark::RegisterBenchmark(name.c_str(), aes_engine_ctr32, &impl)->Arg(65536);
    }
}

// Initialising this constant does the registering, before main() is entered.
const bool kRegistered = [] {
    register_aes();
    register_rijndael();
    for (const q::GhashImpl& impl : q::ghash_impls())
        benchmark::RegisterBenchmark((std::string("GHASH/") + impl.name).c_str(), ghash_engine, &impl)->Arg(65536);
    return true;
}();

}  // namespace
