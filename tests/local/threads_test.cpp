// Many threads at once: each has its own block, last error and handles; a
// thread's end frees its block; a handle means nothing in another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "local/thread_block.hpp"
#include "quelvor.h"

namespace {

// Checks that the state behind thread_block_get belongs to one thread: workers store errors and
// handles, yield, and read them back while others do the same. The first tests use the block and
// registry directly, the later ones the exported digest calls. Workers report through an atomic
// counter or captured locals, which the main thread judges after join, once nothing can still
// write them.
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
                // Codes go in negative and come out positive: thread 3 records -4 and must read
                // back 4 from API_ErrorCode.
                quelvor::error_record(-code);
                block.sha1.handle = quelvor::handle_next_nonzero();
                const int32_t h = static_cast<int32_t>(block.sha1.handle);
                // Yielding between the writes and the checks lets other threads store their own
                // code and handle, which would show up here if the storage were shared.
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
    // thread_block_get runs inside the lambda, so the handle is tested against the new thread's
    // own empty md5 slot.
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
    // Counted after the joins, when the 32 blocks must be gone; a block of the main thread would
    // be in both counts.
    EXPECT_EQ(quelvor::registry_count(), before);
}

TEST(Threads, ThreadWithoutCallsHasNoBlock) {
    const int before = quelvor::registry_count();
    int during = -1;
    // The lambda asks only for the count, so registry_count itself must not create a block either.
    std::thread([&] { during = quelvor::registry_count(); }).join();
    EXPECT_EQ(during, before);
}

}  // namespace

namespace {

// The same through the exports, as callers see it.
TEST(ThreadsExports, StreamingDigestsAndLastErrorsStayPerThread) {
    constexpr int kThreads = 12;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 300; ++i) {
                const int32_t h = SHA1_Init();
                if (h == 0) ++failures;
                // The two pieces must hash as the single message "abc", whose digest is compared
                // below.
                if (SHA1_AddString(h, "a") != 0 || SHA1_AddString(h, "bc") != 0) ++failures;
                // Odd threads leave a recorded error, even threads a clean one.
                if (t % 2) {
                    if (CNV_HexStrFromBytes(nullptr, 0, nullptr, 0) != -94) ++failures;
                } else {
                    char hex[8];
                    const unsigned char b = 0xAB;
                    if (CNV_HexStrFromBytes(hex, 7, &b, 1) != 2) ++failures;
                }
                std::this_thread::yield();
                char digest[41];
                if (SHA1_HexDigest(digest, h) != 0) ++failures;
                if (std::string(digest) != "a9993e364706816aba3e25717850c26c9cd0d89d") ++failures;
                // Odd threads must still read 94 after a successful SHA1_HexDigest, so success
                // there may not clear the earlier error.
                if (API_ErrorCode() != (t % 2 ? 94 : 0)) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ThreadsExports, HandleFromAnotherThreadIsInvalidThere) {
    const int32_t h = MD5_Init();
    ASSERT_NE(h, 0);
    int32_t add = -1, reset = -1;
    std::thread([&] {
        add = MD5_AddString(h, "x");
        reset = MD5_Reset(h);
    }).join();
    EXPECT_EQ(add, INVALID_HANDLE_ERROR);
    EXPECT_EQ(reset, INVALID_HANDLE_ERROR);
    char out[33];
    EXPECT_EQ(MD5_HexDigest(out, h), 0) << "the foreign calls changed nothing";
    // This is the MD5 of the empty message, so the other thread's "x" never reached the context.
    EXPECT_STREQ(out, "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
