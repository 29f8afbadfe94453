// Deleting an output name leaves everything that is not a regular file or a
// link alone: a FIFO (standing in for a device node such as /dev/null, which
// a program run as root could otherwise unlink) stays where it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/platform.hpp"
#include "support/vec_file.hpp"

namespace {

TEST(OutputFile, RemoveLeavesSpecialFilesAlone) {
    qvtest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(quelvor::platform::file_remove(fifo.c_str()));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A symbolic link is removed itself; its target stays.
    const std::string target = dir.write("target", "kept");
    const std::string link = dir.file("link");
    std::filesystem::create_symlink(target, link);
    EXPECT_TRUE(quelvor::platform::file_remove(link.c_str()));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(qvtest::read_file(target), "kept");
}

}  // namespace
