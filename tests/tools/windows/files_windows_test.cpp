// What needs the Windows system: its device names as outputs, and files that
// another program holds open.
#include "tools/cli.hpp"

#include <windows.h>

#include <filesystem>
#include <set>

namespace {

using namespace qvcli;

std::set<std::string> names_in(const std::string& path) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.insert(e.path().filename().string());
    return names;
}

// NUL is in every directory; a command writes to it in place, as to /dev/null
// elsewhere, and leaves no file of its own behind.
TEST_F(Cli, DeviceNamesAreWrittenInPlace) {
    const std::string k16(32, '0');
    write("in", noise(3000, 7));
    ASSERT_EQ(run({"deflate", "in", "in.z"}).status, 0);
    ASSERT_EQ(run({"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "in", "in.enc"}).status, 0);
    ASSERT_EQ(run({"gcm-enc", "-k", k16, "-i", "00", "in", "in.gcm"}).status, 0);
    const std::set<std::string> before = names_in(dir.path());
    const std::vector<std::string> kCommands[] = {
        {"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "in"},
        {"dec", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "in.enc"},
        {"gcm-enc", "-k", k16, "-i", "00", "in"},
        {"gcm-dec", "-k", k16, "-i", "00", "in.gcm"},
        {"pc1", "-k", "01", "in"},
        {"deflate", "in"},
        {"inflate", "in.z"},
    };
    for (const auto& command : kCommands) {
        for (const char* device : {"NUL", "nul"}) {
            std::vector<std::string> args = command;
            args.push_back(device);
            const Result r = run(args);
            EXPECT_EQ(r.status, 0) << args[0] << " " << device << ": " << r.err;
            EXPECT_EQ(r.err, "") << args[0] << " " << device;
        }
    }
    EXPECT_EQ(names_in(dir.path()), before);
}

}  // namespace
