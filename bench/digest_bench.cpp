// Digest cores: every compression variant of SHA-1, SHA-256 and SHA-512 through
// init/update/final on 16 B, 1 KiB and 64 KiB. A variant this CPU cannot run
// is reported as skipped.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"

namespace {

namespace q = quelvor;

// The core's functions are template arguments and not run-time pointers, so each digest gets its
// own instantiation with the plain signature (state, impl) that registration needs. N is the
// digest length in bytes and sizes the output buffer.
template <class Impl, class Ctx, std::size_t N, void (*Init)(Ctx&),
          void (*Update)(Ctx&, const void*, std::size_t), void (*Final)(std::uint8_t*, Ctx&),
          const Impl& (*Active)(), bool (*Select)(const Impl&), void (*Best)()>
void bench_digest(benchmark::State& state, const Impl* impl) {
    // Select changes which variant the digest uses from here on, so it must come before the first
    // Init. Best puts the default choice back after the loop, so that a slow variant does not stay
    // active for later work.
    if (!Select(*impl)) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> message(n);
    for (std::size_t i = 0; i < n; ++i) message[i] = static_cast<std::uint8_t>(i * 131 + 7);
    std::uint8_t out[N];
    for (auto _ : state) {
        // Final ends a computation, so each pass starts from a new context.
        Ctx ctx;
        Init(ctx);
        Update(ctx, message.data(), message.size());
        Final(out, ctx);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    // The label is read from the active variant and not from impl, so it names what really ran.
    state.SetLabel(Active().name);
    Best();
}

template <class Impl, auto Bench>
void register_variants(const char* digest, std::span<const Impl> impls) {
    // The address of each element is kept until the benchmark runs, so the span must refer to
    // storage that outlives registration.
    for (const Impl& impl : impls) {
        const std::string name = std::string(digest) + "/" + impl.name;
        benchmark::RegisterBenchmark(name.c_str(), Bench, &impl)->Arg(16)->Arg(1024)->Arg(65536);
    }
}

// Being constexpr, the function pointer can serve as the Bench template argument of
// register_variants.
constexpr auto kSha1 =
    bench_digest<q::Sha1Impl, q::Sha1Context, 20, q::sha1_init, q::sha1_update, q::sha1_final,
                 q::sha1_impl_active, q::sha1_impl_select, q::sha1_impl_select_best>;
constexpr auto kSha256 =
    bench_digest<q::Sha256Impl, q::Sha256Context, 32, q::sha256_init, q::sha256_update, q::sha256_final,
                 q::sha256_impl_active, q::sha256_impl_select, q::sha256_impl_select_best>;
constexpr auto kSha512 =
    bench_digest<q::Sha512Impl, q::Sha512Context, 64, q::sha512_init, q::sha512_update, q::sha512_final,
                 q::sha512_impl_active, q::sha512_impl_select, q::sha512_impl_select_best>;

// SHA-224 and SHA-384 run the SHA-256 and SHA-512 cores and are not measured
// separately.
const bool kRegistered = [] {
    // The set of variants comes from a run-time list, so the rows are registered while this
    // constant is initialised, before main starts. The returned value serves only to make that
    // happen.
    register_variants<q::Sha1Impl, kSha1>("SHA1", q::sha1_impls());
    register_variants<q::Sha256Impl, kSha256>("SHA256", q::sha256_impls());
    register_variants<q::Sha512Impl, kSha512>("SHA512", q::sha512_impls());
    return true;
}();

}  // namespace
