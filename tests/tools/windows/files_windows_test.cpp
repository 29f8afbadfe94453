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

// A file that another program holds open without letting it be replaced stays
// as it was, the reason is the system's, and no file of the tool's is left.
TEST_F(Cli, AHeldOutputStaysAsItWas) {
    const std::string k16(32, '0');
    write("in", noise(3000, 8));
    write("held", "before");
    const std::set<std::string> before = names_in(dir.path());
    HANDLE h = CreateFileA(dir.file("held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::vector<std::string> kCommands[] = {
        {"enc", "-a", "aes128", "-m", "ecb", "-k", k16, "in", "held"},
        {"deflate", "in", "held"},
    };
    for (const auto& args : kCommands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err.rfind("quelvor " + args[0] + ": held: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("cannot replace"), std::string::npos) << r.err;
        EXPECT_EQ(names_in(dir.path()), before) << args[0];
    }
    CloseHandle(h);
    EXPECT_EQ(read("held"), "before");
}
