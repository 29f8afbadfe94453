// Random generation from many threads: each thread's generator is its own,
// and the count of instantiated generators returns to its start.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quelvor.h"
#include "rng/generator.hpp"
#include "rng/random.hpp"
#include "support/vec_file.hpp"

namespace {

TEST(RngThreads, EachThreadHasItsOwnGenerator) {
    const std::uint32_t start = quelvor::entropy_instance_count();
    constexpr int kThreads = 8;
    std::vector<std::string> outputs(kThreads);
    std::vector<const void*> states(kThreads);
    std::atomic<int> failures{0};
    std::atomic<int> ready{0}, checked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                unsigned char b[32];
                if (RNG_KeyBytes(b, sizeof b, nullptr, 0) != 0) ++failures;
                if (i == 0) outputs[t].assign(reinterpret_cast<char*>(b), sizeof b);
                if (RNG_Number(0, 9) > 9) ++failures;
            }
            const quelvor::GeneratorState& g = quelvor::rng_thread_state();
            states[t] = &g;
            if (g.reseed_counter == 0) ++failures;
            // Hold on until every thread has drawn, so that all are counted at once.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            if (quelvor::entropy_instance_count() < start + kThreads) ++failures;
            // and until every thread has looked, before any ends.
            ++checked;
            while (checked.load() < kThreads) std::this_thread::yield();
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(std::set<std::string>(outputs.begin(), outputs.end()).size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(std::set<const void*>(states.begin(), states.end()).size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(quelvor::entropy_instance_count(), start);
}

}  // namespace
