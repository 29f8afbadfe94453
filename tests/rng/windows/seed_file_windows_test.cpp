// A new seed file may be read and written (Windows form: it is not
// read-only; who else may read it is the directory's access list).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "rng/random.hpp"
#include "support/vec_file.hpp"

namespace {

TEST(SeedFileWindows, NewFileIsNotReadOnly) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    const DWORD attributes = GetFileAttributesA(name.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace
