// WIPE_File's POSIX forms: pipes and links, file permissions, descriptors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "encode/wipe.hpp"
#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

// A pipe opens for reading and writing but is no file to overwrite.
TEST(WipeFilePosix, PipeIsLeftAlone) {
    qvtest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WIPE_File(fifo.c_str(), 0), OPEN_ERROR);
    EXPECT_EQ(API_ErrorCode(), OPEN_ERROR);
    EXPECT_TRUE(qvtest::path_exists(fifo));
}

// A symbolic link is followed: the target's bytes are overwritten in place
// and the name given (the link) is removed.
TEST(WipeFilePosix, SymbolicLinkWipesItsTarget) {
    qvtest::TempDir dir;
    const std::string target = dir.write("target", "secret data");
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(WIPE_File(link.c_str(), 0), 0);
    EXPECT_FALSE(qvtest::path_exists(link));
    EXPECT_EQ(qvtest::read_file(target), std::string(11, '\0'));
}

// A file the caller may not write is refused untouched. The superuser may
// write anything, so under it the call runs in a child that has given up its
// privileges.
TEST(WipeFilePosix, ReadOnlyFileIsRefused) {
    qvtest::TempDir dir;
    const std::string path = dir.write("readonly", "do not wipe");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(WIPE_File(path.c_str(), 0), OPEN_ERROR);
        EXPECT_EQ(API_ErrorCode(), OPEN_ERROR);
    } else {
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // let the child reach the file
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
            const int r = WIPE_File(path.c_str(), 0);
            _exit(r == OPEN_ERROR && API_ErrorCode() == OPEN_ERROR ? 0 : 101 + r % 100);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop privileges here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(qvtest::read_file(path), "do not wipe");
}

// The descriptor path takes only regular files.
TEST(WipeFilePosix, DescriptorRefusesWhatIsNotARegularFile) {
    qvtest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(quelvor::wipe_descriptor(fd), OPEN_ERROR);
    close(fd);
    EXPECT_EQ(quelvor::wipe_descriptor(-1), OPEN_ERROR);
}

}  // namespace
