// The seed files' byte-range lock against another process (Windows form: the
// other process is a second run of this test program).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"
#include "support/windows/child_test.hpp"

namespace {

using namespace quelvor::platform;

// Tests the lock across two processes that signal each other through files in a temporary
// directory, whose path travels in this environment variable. The child locks the seed file,
// creates "locked", sleeps, creates "released" and only then unlocks. The parent waits for
// "locked" and asks for the same 64 bytes; if "released" exists once it has them, it was kept out
// until the child was done.
constexpr const char kDirVariable[] = "QUELVOR_TEST_SEED_LOCK_DIR";

void touch(const std::string& name) {
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) std::fclose(f);
}

TEST(SeedLock, ExcludesAnotherProcess) {
    qvtest::TempDir dir;
    const std::string name = dir.write("seed", std::string(64, 's'));
    qvtest::set_env(kDirVariable, dir.path().c_str());
    qvtest::ChildTest child("SeedLockChild.DISABLED_HoldsTheLockAWhile");
    qvtest::unset_env(kDirVariable);
    ASSERT_TRUE(child.started());
    // Gives up after 3000 waits of 10 ms, about 30 s, so the file is checked once more below.
    for (int i = 0; i < 3000 && !qvtest::path_exists(dir.file("locked")); ++i) sleep_ms(10);
    ASSERT_TRUE(qvtest::path_exists(dir.file("locked"))) << "the other process did not take the lock";
    const int fd = fd_open_rw(name.c_str());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(fd_lock(fd, 64));
    EXPECT_TRUE(qvtest::path_exists(dir.file("released"))) << "taken while the other process held it";
    fd_unlock(fd, 64);
    fd_close(fd);
    EXPECT_EQ(child.wait(), 0) << child.output();
}

// The other process: holds the lock for 300 ms.
TEST(SeedLockChild, DISABLED_HoldsTheLockAWhile) {
    const char* dir = std::getenv(kDirVariable);
    ASSERT_NE(dir, nullptr);
    const int fd = fd_open_rw((std::string(dir) + "/seed").c_str());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(fd_lock(fd, 64));
    touch(std::string(dir) + "/locked");
    sleep_ms(300);
    // Created before the unlock: the other way round, the parent could get the lock and look
    // before the file exists.
    touch(std::string(dir) + "/released");
    fd_unlock(fd, 64);
    fd_close(fd);
}

}  // namespace
