// API_PowerUpTests while other threads use the library: the self-tests share
// nothing with running calls (ThreadSanitizer runs this program too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "quelvor.h"

namespace {

TEST(SelfTestThreads, PowerUpTestsBesideRunningCalls) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i)
                if (API_PowerUpTests(0) != 0) ++failures;
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            unsigned char key[32];
            char hex[65];
            for (int i = 0; i < 200; ++i) {
                if (RNG_KeyBytes(key, sizeof key, nullptr, 0) != 0) ++failures;
                if (SHA2_StringHexHash(hex, "abc") != 0) ++failures;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
