// The seed files' byte-range lock keeps out other threads of this process
// (through their own descriptors) as well as other processes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor::platform;

TEST(SeedLock, ExcludesAnotherThread) {
    qvtest::TempDir dir;
    const std::string name = dir.write("seed", std::string(64, 's'));
    const int holder = fd_open_rw(name.c_str());
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(fd_lock(holder, 64));
    std::atomic<bool> released{false};
    std::atomic<bool> got_it_early{false};
    std::thread waiter([&] {
        const int fd = fd_open_rw(name.c_str());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(fd_lock(fd, 64));
        got_it_early = !released.load();
        fd_unlock(fd, 64);
        fd_close(fd);
    });
    sleep_ms(300);
    released = true;
    fd_unlock(holder, 64);
    waiter.join();
    fd_close(holder);
    EXPECT_FALSE(got_it_early) << "the second thread took the lock while the first held it";
}

}  // namespace
