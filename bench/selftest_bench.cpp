// What loading costs: each known-answer test and the whole driver in this
// process, and, through the shared library, API_PowerUpTests (integrity test
// of the sealed code, the seventeen tests, the generator's health check) and
// a whole dlopen and dlclose, which runs every load step.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "frame/selftest.hpp"

namespace {

void known_answer_test(benchmark::State& state, const quelvor::KnownAnswerTest* test) {
    for (auto _ : state) benchmark::DoNotOptimize(test->run());
}

void known_answer_driver(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quelvor::run_known_answer_tests());
}
BENCHMARK(known_answer_driver)->Name("selftest/known_answer_tests/all")->Unit(benchmark::kMicrosecond);

void generator_health(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quelvor::generator_health_self_test());
}
BENCHMARK(generator_health)->Name("selftest/generator_health")->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool registered = [] {
    for (const quelvor::KnownAnswerTest& t : quelvor::known_answer_tests())
        benchmark::RegisterBenchmark((std::string("selftest/known_answer_tests/") + t.name).c_str(), known_answer_test,
                                     &t)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

void shared_power_up_tests(benchmark::State& state) {
    void* lib = dlopen(QUELVOR_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    auto* run = lib ? reinterpret_cast<std::int32_t (*)(std::uint32_t)>(dlsym(lib, "API_PowerUpTests")) : nullptr;
    if (!run) {
        state.SkipWithError("cannot load the shared library");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run(0));
    dlclose(lib);
}
BENCHMARK(shared_power_up_tests)->Name("selftest/API_PowerUpTests")->Unit(benchmark::kMicrosecond);

void shared_load(benchmark::State& state) {
    for (auto _ : state) {
        void* lib = dlopen(QUELVOR_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            state.SkipWithError("cannot load the shared library");
            return;
        }
        dlclose(lib);
    }
}
BENCHMARK(shared_load)->Name("selftest/dlopen_dlclose")->Unit(benchmark::kMicrosecond);

}  // namespace
