// The seed files' byte-range lock against another process (POSIX form: the
// other process is a fork of this one).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/platform.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor::platform;

// Shows that fd_lock makes a second process wait. The child locks 64 bytes and signals through a
// pipe, then creates a marker file just before unlocking; the parent asks for the same range and
// looks for the marker once it has the lock.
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
    // Blocks until the child's byte arrives, which is sent only once the child holds the lock.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const int fd = fd_open_rw(name.c_str());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(fd_lock(fd, 64));
    // The marker is written before the unlock, so finding it proves the parent's lock came after
    // the child's release.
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
