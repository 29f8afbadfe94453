// seal and open beside a second reader of the format (Python, written from
// docs/file-formats.md alone), and the password prompt on a terminal.
#include "tools/cli.hpp"
#include "tools/posix/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace qvcli;

const std::string kReader = std::string(QUELVOR_TEST_DATA) + "/tools/sealed_file.py";

class SealFormat : public Cli {
protected:
    // Runs the second reader; its exit status (77: it cannot run here).
    int python(const std::vector<std::string>& args, std::string& err) {
        std::vector<std::string> a = {kReader};
        a.insert(a.end(), args.begin(), args.end());
        const std::string out = dir.file(".py-out"), e = dir.file(".py-err");
        const int status = qvtest::run_program("/usr/bin/python3", a, dir.path(), dir.write(".py-in", ""), out, e);
        err = qvtest::read_file(e);
        return status;
    }
};

// What seal writes the second reader opens, and what it seals open reads, in
// chunks of 64 KiB and of 1 KiB, for lengths around the chunk sizes.
TEST_F(SealFormat, ASecondReaderAgrees) {
    write("pw", "a password\n");
    write("key", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n");
    std::string err;
    write("probe", "");
    const int probe = python({"seal", "probe", "-K", "key", "probe.sealed"}, err);
    if (probe == 77 || probe < 0) GTEST_SKIP() << "no /usr/bin/python3 with the cryptography package: " << err;
    ASSERT_EQ(probe, 0) << err;
    for (const std::vector<std::string>& secret : {std::vector<std::string>{"-P", "pw"}, {"-K", "key"}}) {
        for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{65536},
                                    std::size_t{200000}}) {
            const std::string plain = noise(n, static_cast<std::uint32_t>(n) + 11);
            write("plain", plain);
            std::vector<std::string> a = {"seal", secret[0], secret[1], "plain", "sealed"};
            if (secret[0] == "-P") a.insert(a.begin() + 1, {"-c", "1000"});
            ASSERT_EQ(run(a).status, 0);
            ASSERT_EQ(python({"open", "sealed", secret[0], secret[1], "back"}, err), 0) << secret[0] << " " << n << err;
            EXPECT_TRUE(read("back") == plain) << secret[0] << " " << n;
            for (const char* shift : {"10", "16"}) {
                std::vector<std::string> b = {"seal", "plain", secret[0], secret[1], "-s", shift, "theirs"};
                if (secret[0] == "-P") b.insert(b.end() - 1, {"-c", "1000"});
                ASSERT_EQ(python(b, err), 0) << err;
                const Result r = run({"open", secret[0], secret[1], "theirs", "-"});
                EXPECT_EQ(r.status, 0) << secret[0] << " " << n << " " << shift << ": " << r.err;
                EXPECT_TRUE(r.out == plain) << secret[0] << " " << n << " " << shift;
            }
        }
    }
    // It refuses what open refuses.
    std::string sealed = read("sealed");
    sealed[sealed.size() / 2] ^= 1;
    write("sealed", sealed);
    EXPECT_EQ(python({"open", "sealed", "-K", "key", "back"}, err), 1);
}

// Runs the tool on a terminal, answering each prompt with the next of
// `answers`; returns everything the terminal showed, and the exit status.
std::string on_terminal(const std::vector<std::string>& args, const std::string& cwd,
                        const std::vector<std::string>& answers, int& status) {
    int master = -1;
    std::fflush(nullptr);
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        exec_tool(args, cwd);
    }
    std::string seen;
    std::size_t answered = 0, asked_at = 0;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
        // A prompt ends in ": "; answer each once.
        const std::size_t prompt = seen.rfind(": ");
        if (prompt != std::string::npos && prompt + 2 == seen.size() && prompt + 2 > asked_at &&
            answered < answers.size()) {
            asked_at = prompt + 2;
            const std::string line = answers[answered++] + "\n";
            if (::write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        }
    }
    int ws = 0;
    // A tool still waiting for an answer 5 s after its silence is stopped.
    pid_t done = 0;
    for (int i = 0; i < 100 && done == 0; ++i) {
        done = ::waitpid(pid, &ws, WNOHANG);
        if (done == 0) ::usleep(50000);
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &ws, 0);
    }
    ::close(master);
    status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128;
    return seen;
}

// -p asks on the terminal without echo: twice to seal, once to open; an
// empty password and two that differ are refused.
TEST_F(Cli, PasswordPrompt) {
    write("plain", "the plain text");
    int status = -1;
    std::string seen = on_terminal({"seal", "-p", "-c", "1000", "plain", "sealed"}, dir.path(),
                                   {"tiger lily", "tiger lily"}, status);
    EXPECT_EQ(status, 0) << seen;
    EXPECT_NE(seen.find("New password: "), std::string::npos) << seen;
    EXPECT_NE(seen.find("The same password again: "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("tiger"), std::string::npos) << "the password was echoed: " << seen;
    write("pw", "tiger lily\n");
    EXPECT_EQ(run({"open", "-P", "pw", "sealed", "-"}).out, "the plain text");
    seen = on_terminal({"open", "-p", "sealed", "back"}, dir.path(), {"tiger lily"}, status);
    EXPECT_EQ(status, 0) << seen;
    EXPECT_EQ(seen.find("again"), std::string::npos) << seen;
    EXPECT_EQ(read("back"), "the plain text");
    seen = on_terminal({"open", "-p", "sealed", "wrong"}, dir.path(), {"tiger"}, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(seen.find("the password is wrong"), std::string::npos) << seen;
    seen = on_terminal({"seal", "-p", "plain", "other"}, dir.path(), {"one", "two"}, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(seen.find("quelvor seal: the two passwords differ; nothing was done"), std::string::npos) << seen;
    seen = on_terminal({"seal", "-p", "plain", "other"}, dir.path(), {""}, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(seen.find("quelvor seal: the password is empty; nothing was done"), std::string::npos) << seen;
    EXPECT_FALSE(exists("other"));
    // kdf asks the same way.
    seen = on_terminal({"kdf", "--prompt", "--salt-text", "salt", "-c", "1", "-n", "20", "-a", "sha1"}, dir.path(),
                       {"password"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(seen.find("0C60C80F961F0E71F3A9B524AF6012062FE037A6"), std::string::npos) << seen;
}

// Long work shows its progress on a terminal, as the other commands do.
TEST_F(Cli, SealOpenDeflateInflateShowProgress) {
    write("key", std::string(64, 'a'));
    write("big", "");
    std::filesystem::resize_file(dir.file("big"), 16u << 20);
    // A compressed input large enough to be long work.
    write("noise", noise(8u << 20, 3u));
    ASSERT_EQ(run({"deflate", "noise", "noise.z"}).status, 0);
    const struct {
        std::vector<std::string> args;
        const char* line;
    } kCases[] = {
        {{"seal", "-K", "key", "big", "big.sealed"}, "quelvor seal: big  "},
        {{"open", "-K", "key", "big.sealed", "back"}, "quelvor open: big.sealed  "},
        {{"deflate", "big", "big.z"}, "quelvor deflate: big  "},
        {{"inflate", "noise.z", "back"}, "quelvor inflate: noise.z  "},
    };
    for (const auto& c : kCases) {
        int status = -1;
        const std::string seen = on_terminal(c.args, dir.path(), {}, status);
        EXPECT_EQ(status, 0) << c.args[0] << ": " << seen;
        EXPECT_NE(seen.find(c.line), std::string::npos) << c.args[0] << ": " << seen;
    }
    EXPECT_TRUE(read("back") == read("noise"));
}

// Without a terminal, -p says so and what to use instead.
TEST_F(Cli, PasswordPromptNeedsATerminal) {
    write("plain", "x");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal from here on
        const std::string err = dir.file("err");
        std::vector<std::string> args = {"seal", "-p", "plain", "sealed"};
        ::_exit(qvtest::run_program(QUELVOR_TOOL_PATH, args, dir.path(), dir.write("in", ""), dir.file("out"), err));
    }
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 1) << ws;
    EXPECT_EQ(read("err").rfind("quelvor seal: no terminal to ask for the password on (", 0), 0u) << read("err");
    EXPECT_NE(read("err").find("): give it with -P FILE, or -P - on standard input\n"), std::string::npos);
    EXPECT_FALSE(exists("sealed"));
}

// The peak memory of the tool run with `args` in `cwd`, its standard input
// the file `in` and its output thrown away; -1 when it failed.
long peak_kib(const std::vector<std::string>& args, const std::string& cwd, const std::string& in) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int i = ::open(in.c_str(), O_RDONLY), null = ::open("/dev/null", O_WRONLY);
        ::dup2(i, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        exec_tool(args, cwd);
    }
    int ws = 0;
    rusage ru{};
    ::wait4(pid, &ws, 0, &ru);
    return WIFEXITED(ws) && WEXITSTATUS(ws) == 0 ? ru.ru_maxrss : -1;
}

// open and inflate hold a chunk or a piece, whatever the size: 256 MiB takes
// the memory of 1 MiB, give or take a few MiB.
TEST_F(Cli, OpenAndInflateTakeLittleMemory) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping grows with the work";
    write("key", std::string(64, 'a'));
    for (const std::uintmax_t size : {std::uintmax_t{1} << 20, std::uintmax_t{256} << 20}) {
        const std::string n = std::to_string(size >> 20);
        write("zeros" + n, "");
        std::filesystem::resize_file(dir.file("zeros" + n), size);
        ASSERT_EQ(run({"seal", "-K", "key", "zeros" + n, "sealed" + n}).status, 0);
        ASSERT_EQ(run({"deflate", "zeros" + n, "zeros" + n + ".z"}).status, 0);
    }
    for (const char* command : {"open", "inflate"}) {
        const bool open = std::string(command) == "open";
        const std::vector<std::string> args = open ? std::vector<std::string>{"open", "-K", "key", "-", "-"}
                                                   : std::vector<std::string>{"inflate", "-l", "1G", "-", "-"};
        const long small = peak_kib(args, dir.path(), dir.file(open ? "sealed1" : "zeros1.z"));
        const long large = peak_kib(args, dir.path(), dir.file(open ? "sealed256" : "zeros256.z"));
        ASSERT_GT(small, 0) << command;
        ASSERT_GT(large, 0) << command;
        EXPECT_LT(large, small + 8 * 1024) << command << ": " << small << " KiB for 1 MiB, " << large << " KiB for 256 MiB";
    }
}

}  // namespace
