// Random generation from many threads: each thread's generator is its own,
// the count of instantiated generators returns to its start, and seed-file
// updates from two processes and two threads at once all succeed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(RngThreads, SeedFileUpdatedByTwoProcessesAndTwoThreads) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    constexpr int kRounds = 40;
    auto updates = [&] {
        int bad = 0;
        for (int i = 0; i < kRounds; ++i) bad += RNG_UpdateSeedFile(name.c_str(), 0) != 0;
        return bad;
    };
    // The other process starts before any thread here.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(updates());
    std::atomic<int> bad{0};
    std::thread a([&] { bad += updates(); });
    std::thread b([&] { bad += updates(); });
    a.join();
    b.join();
    int ws = 0;
    ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 0) << "failed updates in the other process";
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(qvtest::read_file(name).size(), 64u);
}

}  // namespace
