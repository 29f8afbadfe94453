// A new seed file is its owner's alone (POSIX form: mode 0600).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "rng/random.hpp"
#include "support/vec_file.hpp"

namespace {

TEST(SeedFilePosix, NewFileIsTheOwnersAlone) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "generator output is the owner's alone";
}

}  // namespace
