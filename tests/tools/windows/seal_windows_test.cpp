// The password prompt of seal and kdf on Windows: without a console it says
// so and what to use instead.
#include "tools/cli.hpp"

#include <windows.h>

namespace {

using namespace qvcli;

TEST_F(Cli, PasswordPromptNeedsAConsole) {
    // The tool inherits this program's console: with one, the prompt would
    // wait for the keyboard.
    HANDLE console = CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        CloseHandle(console);
        GTEST_SKIP() << "this program runs on a console";
    }
    write("plain", "x");
    const char* kNoConsole = "no terminal to ask for the password on (";
    const char* kInstead = "): give it with -P FILE, or -P - on standard input\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"seal", "-p", "plain", "sealed"},
          {"kdf", "--prompt", "--salt-text", "s", "-c", "1", "-n", "16"}}) {
        const Result r = run(args, "a password on standard input\n");
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err.rfind("quelvor " + args[0] + ": " + kNoConsole, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(kInstead), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(exists("sealed"));
}

}  // namespace
