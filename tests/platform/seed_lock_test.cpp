// The seed files' byte-range lock keeps out other threads of this process
// (through their own descriptors) as well as other processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(SeedLock, ExcludesAnotherProcess) {
    qvtest::TempDir dir;
    const std::string name = dir.write("seed", std::string(64, 's'));
    const std::string marker = dir.file("released");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = fd_open_rw(name.c_str());
        if (fd < 0 || !fd_lock(fd, 64)) ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        sleep_ms(300);
        dir.write("released", "");
        fd_unlock(fd, 64);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const int fd = fd_open_rw(name.c_str());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(fd_lock(fd, 64));
    EXPECT_EQ(::access(marker.c_str(), F_OK), 0) << "taken while the other process held it";
    fd_unlock(fd, 64);
    fd_close(fd);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
