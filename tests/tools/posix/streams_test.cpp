// What needs the POSIX system: inputs of any size through pipes and FIFOs in
// little memory, the progress line on a terminal only, names that hold
// characters Windows forbids, the bash completion, and the event log command,
// which has nothing to do here.
#include "tools/cli.hpp"
#include "tools/posix/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace qvcli;

struct Peak {
    int status = -1;
    long max_rss_kib = 0;
};

// Runs the tool with `args` and `bytes` bytes written to its standard input
// through a pipe, and its standard output thrown away; the peak memory the
// child used.
// Starts the tool with `args` in `cwd`, its standard input the read end of a
// pipe whose write end goes to `feed` (-1 and no child when there is no pipe);
// `quiet` sends its output and messages to /dev/null.
pid_t start_fed(const std::vector<std::string>& args, const std::string& cwd, bool quiet, int& feed) {
    int in[2];
    feed = -1;
    if (::pipe(in) != 0) return -1;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        exec_tool(args, cwd);
    }
    ::close(in[0]);
    feed = in[1];
    return pid;
}

Peak run_fed(const std::vector<std::string>& args, std::uint64_t bytes, const std::string& cwd) {
    int feed = -1;
    const pid_t pid = start_fed(args, cwd, true, feed);
    if (pid < 0) return {};
    // Text that every command here accepts: hex digits are Base64 too.
    std::vector<char> block(1 << 20, 'a');
    for (std::size_t i = 0; i < block.size(); i += 77) block[i] = '\n';
    ::signal(SIGPIPE, SIG_IGN);
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        const ssize_t w = ::write(feed, block.data(), n);
        if (w <= 0) break;
        left -= static_cast<std::uint64_t>(w);
    }
    ::close(feed);
    int ws = 0;
    rusage ru{};
    ::wait4(pid, &ws, 0, &ru);
    return {WIFEXITED(ws) ? WEXITSTATUS(ws) : 128, ru.ru_maxrss};
}

// However much comes through a pipe, the tool holds a few pieces of it: the
// memory a command uses for 1 GiB (hash) or 64 MiB is what it uses for 1 MiB,
// give or take a few MiB.
TEST_F(Cli, StreamsOfAnySizeTakeLittleMemory) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping grows with the work";
    const std::string k16(32, '0');
    write("key", std::string(64, 'a'));
    const struct {
        std::vector<std::string> args;
        std::uint64_t bytes;
    } kCases[] = {
        {{"hash", "-a", "md5"}, std::uint64_t{1} << 30},
        {{"hash"}, 64u << 20},
        {{"hash", "-a", "sha512"}, 64u << 20},
        {{"hmac", "-a", "sha384", "-k", "00"}, 64u << 20},
        {{"mac", "-a", "cmac-aes128", "-k", k16}, 64u << 20},
        {{"crc"}, 64u << 20},
        {{"hex"}, 64u << 20},
        {{"unhex"}, 64u << 20},
        {{"b64"}, 64u << 20},
        {{"unb64"}, 64u << 20},
        {{"enc", "-a", "aes128", "-m", "cbc", "-k", k16, "-i", k16, "-", "-"}, 64u << 20},
        {{"dec", "-a", "aes128", "-m", "ctr", "-k", k16, "-i", k16, "-", "-"}, 64u << 20},
        {{"deflate", "-", "-"}, 64u << 20},
        {{"seal", "-K", "key", "-", "-"}, 256u << 20},
    };
    for (const auto& c : kCases) {
        const Peak small = run_fed(c.args, 1 << 20, dir.path());
        const Peak large = run_fed(c.args, c.bytes, dir.path());
        EXPECT_EQ(small.status, 0) << c.args[0];
        EXPECT_EQ(large.status, 0) << c.args[0];
        EXPECT_LT(large.max_rss_kib, small.max_rss_kib + 8 * 1024)
            << c.args[0] << ": " << small.max_rss_kib << " KiB for 1 MiB, " << large.max_rss_kib << " KiB for "
            << (c.bytes >> 20) << " MiB";
    }
}

// A FIFO is read as it comes, by name, as a regular file would be.
TEST_F(Cli, NamedFifoIsAnInput) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string data = "abc";
        const ssize_t w = ::write(fd, data.data(), data.size());
        ::_exit(w == 3 ? 0 : 1);
    }
    const Result r = run({"hash", "fifo"});
    int ws = 0;
    ::waitpid(writer, &ws, 0);
    EXPECT_EQ(r.out, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  fifo\n");
}

// Runs the tool on a terminal: its standard error (and output) is the pty.
std::string run_on_terminal(const std::vector<std::string>& args, const std::string& cwd) {
    int master = -1;
    std::fflush(nullptr);
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) exec_tool(args, cwd);
    std::string seen;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    ::close(master);
    return seen;
}

// Long work shows its progress on a terminal, and only there.
TEST_F(Cli, ProgressOnATerminalOnly) {
    {
        std::ofstream big(dir.file("big"), std::ios::binary);
        const std::string mib(1 << 20, 'x');
        for (int i = 0; i < 16; ++i) big << mib;
    }
    const std::string seen = run_on_terminal({"hash", "-a", "sha1", "big"}, dir.path());
    EXPECT_NE(seen.find("quelvor hash: big  "), std::string::npos) << seen;
    EXPECT_NE(seen.find(" of 16 MiB  "), std::string::npos) << seen;
    EXPECT_NE(seen.find("  big\r\n"), std::string::npos) << "the digest line follows: " << seen;
    // The same command with standard error in a file shows none.
    const Result r = run({"hash", "-a", "sha1", "big"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Nor does short work.
    write("small", "abc");
    EXPECT_EQ(run_on_terminal({"hash", "small"}, dir.path()).find("quelvor hash:"), std::string::npos);
}

// The event source is Windows's: here both actions fail and say why.
TEST_F(Cli, EventlogHasNothingToRegister) {
    for (const char* action : {"register", "unregister"}) {
        const Result r = run({"eventlog", action});
        EXPECT_EQ(r.status, 1) << action;
        EXPECT_EQ(r.out, "") << action;
        EXPECT_EQ(r.err, std::string("quelvor eventlog: cannot ") + action +
                             " the event source: the event log is Windows's; here the library reports through syslog\n");
    }
}

// Names that hold a backslash, a newline or a carriage return are escaped as
// sha256sum does, and --check reads them back.
TEST_F(Cli, HashEscapesNames) {
    const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    const struct {
        const char* name;
        const char* escaped;
    } kNames[] = {{"back\\slash", "back\\\\slash"}, {"new\nline", "new\\nline"}, {"carriage\rreturn", "carriage\\rreturn"}};
    for (const auto& c : kNames) {
        write(c.name, "");
        const Result r = run({"hash", c.name});
        EXPECT_EQ(r.out, "\\" + empty + "  " + c.escaped + "\n") << c.name;
        EXPECT_EQ(run({"hash", "--tag", c.name}).out, std::string("\\SHA256 (") + c.escaped + ") = " + empty + "\n");
        const std::string binary = run({"hash", "-b", c.name}).out;
        EXPECT_EQ(binary, "\\" + empty + " *" + c.escaped + "\n") << c.name;
        write("sums", r.out + binary);
        EXPECT_EQ(run({"hash", "-c", "--strict", "sums"}).status, 0) << c.name;
    }
}

// The completion script, loaded into bash, completes what the tool takes.
TEST_F(Cli, BashCompletion) {
    const Result script = run({"completion"});
    ASSERT_EQ(script.status, 0);
    write("quelvor.bash", script.out);
    write("notes.txt", "");
    auto complete = [&](const std::string& line) {
        write("probe.sh",
              "source ./quelvor.bash\n"
              "COMP_WORDS=(" + line + ")\n"
              "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
              "_quelvor\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '\n");
        const std::string out = dir.file(".out"), err = dir.file(".err");
        qvtest::run_program("/bin/bash", {"probe.sh"}, dir.path(), dir.write(".in", ""), out, err);
        return qvtest::read_file(out);
    };
    EXPECT_EQ(complete("quelvor ha"), "hash ");
    EXPECT_EQ(complete("quelvor h"), "hash help hex hmac ");
    EXPECT_EQ(complete("quelvor hash -a sha3"), "sha384 ");
    EXPECT_EQ(complete("quelvor mac -a cmac"), "cmac-aes128 cmac-aes192 cmac-aes256 cmac-tdea ");
    EXPECT_EQ(complete("quelvor enc -m c"), "cbc cfb ctr ");
    EXPECT_EQ(complete("quelvor enc --algorithm b"), "blowfish ");
    EXPECT_EQ(complete("quelvor enc --key"), "--key --key-file --key-file-raw --key-text ");
    EXPECT_EQ(complete("quelvor hmac -K no"), "notes.txt ");
    EXPECT_EQ(complete("quelvor key t"), "tdea ");
    EXPECT_EQ(complete("quelvor help de"), "dec deflate demo deskey ");
    EXPECT_EQ(complete("quelvor se"), "seal seed selftest ");
    EXPECT_EQ(complete("quelvor seal --p"), "--password-file --prompt ");
    EXPECT_EQ(complete("quelvor open -K no"), "notes.txt ");
    // Every algorithm the completion offers for hash is one hash takes.
    for (const char* alg : {"sha1", "sha224", "sha256", "sha384", "sha512", "md5", "md2", "rmd160"})
        EXPECT_EQ(run({"hash", "-a", alg}, "").status, 0) << alg;
}

// An output that is a symbolic link stays a link to the file that is
// replaced; a FIFO is written where it is and, after a failure, is still there.
TEST_F(Cli, OutputsThroughLinksAndFifos) {
    const std::string k(32, '0'), iv(32, '1');
    const std::vector<std::string> cbc = {"-a", "aes128", "-m", "cbc", "-k", k, "-i", iv};
    auto with = [&](const std::string& cmd, const std::string& in, const std::string& out) {
        std::vector<std::string> a = {cmd};
        a.insert(a.end(), cbc.begin(), cbc.end());
        a.push_back(in);
        a.push_back(out);
        return a;
    };
    write("plain", "the plain text");
    ASSERT_EQ(run(with("enc", "plain", "sealed")).status, 0);
    std::string broken = read("sealed");
    broken.back() ^= 0x55;
    write("broken", broken);
    write("target", "the old contents");
    ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
    EXPECT_EQ(run(with("dec", "broken", "link")).status, 1);
    EXPECT_EQ(read("target"), "the old contents");
    ASSERT_EQ(run(with("dec", "sealed", "link")).status, 0);
    EXPECT_EQ(read("target"), "the plain text");
    char buf[64] = {};
    ASSERT_GT(::readlink(dir.file("link").c_str(), buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "target") << "the link itself was replaced";

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::fflush(nullptr);
    const pid_t reader = ::fork();
    if (reader == 0) {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char sink[256];
        while (::read(fd, sink, sizeof sink) > 0) {
        }
        ::_exit(0);
    }
    EXPECT_EQ(run(with("dec", "broken", "fifo")).status, 1);
    int ws = 0;
    ::waitpid(reader, &ws, 0);
    struct stat st {};
    EXPECT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A run stopped by a signal (Ctrl-C, a hang-up, a kill) leaves neither a
// partial output nor its temporary file, and still dies of the signal.
TEST_F(Cli, StoppedRunLeavesNoTemporaryFile) {
    const std::string k16(32, '0');
    namespace fs = std::filesystem;
    ::signal(SIGPIPE, SIG_IGN);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int feed = -1;
        const pid_t pid = start_fed({"enc", "-a", "aes128", "-m", "ctr", "-k", k16, "-i", k16, "-", "out"}, dir.path(),
                                    false, feed);
        ASSERT_GE(pid, 0);
        // Feed it until its temporary file holds some output, then stop it.
        const std::vector<char> block(1 << 16, 'x');
        bool started = false;
        for (int i = 0; i < 2000 && !started; ++i) {
            ASSERT_EQ(::write(feed, block.data(), block.size()), static_cast<ssize_t>(block.size()));
            for (const auto& e : fs::directory_iterator(dir.path()))
                started |= e.path().filename().string().rfind("out.", 0) == 0 && e.file_size() > 0;
        }
        EXPECT_TRUE(started) << "no temporary file appeared";
        ::kill(pid, sig);
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        ::close(feed);
        EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == sig) << sig << ": status " << ws;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << sig << ": " << left.front();
    }
}

}  // namespace
