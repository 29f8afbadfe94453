// Many threads at once: each has its own block, last error and handles; a
// thread's end frees its block; a handle means nothing in another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "local/thread_block.hpp"
#include "quelvor.h"

namespace {

TEST(Threads, EachThreadKeepsItsOwnLastErrorAndSlots) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            quelvor::ThreadBlock& block = quelvor::thread_block_get();
            for (int i = 0; i < kRounds; ++i) {
                const int32_t code = 1 + t;  // distinct per thread
                quelvor::error_reset();
                quelvor::error_record(-code);
                block.sha1.handle = quelvor::handle_next_nonzero();
                const int32_t h = static_cast<int32_t>(block.sha1.handle);
                std::this_thread::yield();
                if (API_ErrorCode() != code) ++failures;
                if (!quelvor::slot_owns(quelvor::thread_block_get().sha1, h)) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Threads, HandleOfAnotherThreadIsRefused) {
    quelvor::ThreadBlock& mine = quelvor::thread_block_get();
    mine.md5.handle = quelvor::handle_next_nonzero();
    const int32_t h = static_cast<int32_t>(mine.md5.handle);
    bool owned_elsewhere = true;
    std::thread([&] { owned_elsewhere = quelvor::slot_owns(quelvor::thread_block_get().md5, h); }).join();
    EXPECT_FALSE(owned_elsewhere);
    EXPECT_TRUE(quelvor::slot_owns(mine.md5, h));
    mine.md5.handle = 0;
}

TEST(Threads, EndOfThreadFreesItsBlock) {
    const int before = quelvor::registry_count();
    std::vector<std::thread> threads;
    for (int t = 0; t < 32; ++t) threads.emplace_back([] { (void)quelvor::thread_block_get(); });
    for (auto& th : threads) th.join();
    EXPECT_EQ(quelvor::registry_count(), before);
}

TEST(Threads, ThreadWithoutCallsHasNoBlock) {
    const int before = quelvor::registry_count();
    int during = -1;
    std::thread([&] { during = quelvor::registry_count(); }).join();
    EXPECT_EQ(during, before);
}

}  // namespace
