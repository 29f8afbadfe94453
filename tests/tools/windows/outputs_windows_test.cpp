// Outputs on Windows: a read-only file is one this user may not write.
#include "tools/cli.hpp"

#include <windows.h>

#include <filesystem>

namespace {

using namespace qvcli;

std::size_t count_names(const std::string& path) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
}

// A read-only output is refused as the runtime refuses to open it for
// writing, and stays as it was, with nothing left beside it.
TEST_F(Cli, AReadOnlyOutputIsRefused) {
    const std::string k16(32, '0');
    write("in", noise(3000, 13));
    write("ro", "before");
    ASSERT_TRUE(SetFileAttributesA(dir.file("ro").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::size_t names = count_names(dir.path());
    const std::vector<std::string> kCommands[] = {
        {"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "in", "ro"},
        {"pc1", "-k", "01", "in", "ro"},
        {"deflate", "in", "ro"},
    };
    for (const auto& args : kCommands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "quelvor " + args[0] + ": ro: Permission denied (CREATE_ERROR)\n");
        EXPECT_EQ(count_names(dir.path()), names) << args[0];
    }
    EXPECT_EQ(read("ro"), "before");
    SetFileAttributesA(dir.file("ro").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
