// Seed-file updates from two processes and two threads at once all succeed
// (Windows form: the other process is a second run of this test program).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "quelvor.h"
#include "rng/random.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"
#include "support/windows/child_test.hpp"

namespace {

constexpr const char kFileVariable[] = "QUELVOR_TEST_SEED_FILE";
constexpr int kRounds = 40;

int updates(const std::string& name) {
    int bad = 0;
    for (int i = 0; i < kRounds; ++i) bad += RNG_UpdateSeedFile(name.c_str(), 0) != 0;
    return bad;
}

TEST(RngThreads, SeedFileUpdatedByTwoProcessesAndTwoThreads) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    // The other process starts before any thread here.
    qvtest::set_env(kFileVariable, name.c_str());
    qvtest::ChildTest child("RngThreadsChild.DISABLED_UpdatesTheSeedFile");
    qvtest::unset_env(kFileVariable);
    ASSERT_TRUE(child.started());
    std::atomic<int> bad{0};
    std::thread a([&] { bad += updates(name); });
    std::thread b([&] { bad += updates(name); });
    a.join();
    b.join();
    EXPECT_EQ(child.wait(), 0) << "failed updates in the other process:\n" << child.output();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(qvtest::read_file(name).size(), 64u);
}

// The other process: its share of the updates.
TEST(RngThreadsChild, DISABLED_UpdatesTheSeedFile) {
    const char* name = std::getenv(kFileVariable);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(updates(name), 0);
}

}  // namespace
