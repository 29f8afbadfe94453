// Seed-file updates from two processes and two threads at once all succeed
// (POSIX form: the other process is a fork of this one).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "quelvor.h"
#include "rng/random.hpp"
#include "support/vec_file.hpp"

namespace {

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
