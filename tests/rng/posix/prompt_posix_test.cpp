// The entropy prompts (POSIX form): the console prompt fed from a pipe, and
// the terminal window driven through a pseudo-terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quelvor.h"
#include "rng/prompt.hpp"

namespace {

struct Child {
    int status = -1;
    std::string out;
    std::string rest;  // the input the child left unread
};

// Runs body in a child whose standard input is `input` and whose standard
// output is captured; body's result is the exit status.
template <class Body>
Child run_with_stdin(const std::string& input, Body body) {
    int in[2], out[2], rest[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(rest), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1], rest[0]}) ::close(fd);
        const int status = body();
        std::string left;
        for (int ch; (ch = std::getchar()) != EOF;) left += static_cast<char>(ch);
        (void)!::write(rest[1], left.data(), left.size());
        std::fflush(stdout);
        ::_exit(status);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(rest[1]);
    (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    Child c;
    auto drain = [](int fd) {
        std::string s;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return s;
    };
    c.out = drain(out[0]);
    c.rest = drain(rest[0]);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    c.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return c;
}

TEST(ConsolePrompt, CountsChangesOfCharacterAndEndsAtTheEndOfInput) {
    const Child c = run_with_stdin("abab\n", [] {
        std::uint8_t d[20];
        return quelvor::console_prompt(d, sizeof d, 112, nullptr, 0);
    });
    EXPECT_EQ(c.status, 3) << "a, b, a, b and the line end: 5 x 0.75 bits";
    EXPECT_EQ(c.out, "Please hit random keys then Enter until you reach 100%:\n\r0%\r0%\r1%\r2%\r2%\r3%\n");

    const Child repeats = run_with_stdin("aaaab\n", [] {
        std::uint8_t d[20];
        return quelvor::console_prompt(d, sizeof d, 112, "Go:", 0);
    });
    EXPECT_EQ(repeats.status, 2) << "a repeated character does not count";
    EXPECT_EQ(repeats.out.rfind("Go:\n", 0), 0u);

    const Child too_long = run_with_stdin("", [] {
        std::uint8_t d[21];
        return quelvor::console_prompt(d, sizeof d, 112, nullptr, 0) == -1 ? 0 : 1;
    });
    EXPECT_EQ(too_long.status, 0);
    EXPECT_EQ(too_long.out, "") << "refused before anything is written";
}

TEST(ConsolePrompt, StopsAtTheStrengthOfTheOptions) {
    std::string typing;
    for (int i = 0; i < 200; ++i) typing += i % 2 ? 'x' : 'y';
    const Child c = run_with_stdin(typing, [] {
        unsigned char out[32];
        return RNG_BytesWithPrompt(out, sizeof out, "Type:", RNG_OPT_CONSOLE_PROMPT | RNG_OPT_STRENGTH_128);
    });
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.rest.size(), 200u - 171u) << "171 characters reach 128 bits";
    EXPECT_EQ(c.out.rfind("Type:\n\r0%", 0), 0u) << c.out;
    EXPECT_NE(c.out.find("\r99%\n"), std::string::npos);

    // Without a terminal the window prompt falls back to the console.
    const Child fallback = run_with_stdin(typing, [] {
        unsigned char out[8];
        return RNG_BytesWithPrompt(out, sizeof out, nullptr, 0);
    });
    EXPECT_EQ(fallback.status, 0);
    EXPECT_EQ(fallback.rest.size(), 200u - 150u);
}

// Reads what the terminal shows until `want` appears (or a few seconds pass).
std::string read_until(int fd, const std::string& want, std::string& seen) {
    for (int i = 0; i < 100 && seen.find(want) == std::string::npos; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[1024];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen;
}

TEST(TerminalPrompt, KeysFillTheBarAndEnterEndsItOnlyWhenFull) {
    int master = -1;
    std::fflush(nullptr);
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::uint8_t d[20];
        ::_exit(quelvor::dialog_prompt(d, 3, "Type at random, please.", 0));  // 4 events
    }
    std::string seen;
    read_until(master, "Type at random, please.", seen);
    auto key = [&](const char* keys) {
        ::usleep(250 * 1000);  // well past the 100 ms rule, even on a busy machine
        (void)!::write(master, keys, std::strlen(keys));
    };
    key("a");   // counts
    key("\n");  // not full yet: Enter is one more key, and counts
    key("\n");  // the same key again: no
    key("a");   // counts
    key("bc");  // b counts; c comes within 100 ms of it: no
    read_until(master, "\a", seen);  // the bar at 100% and the beep
    key("\n");  // OK
    int ws = 0;
    pid_t done = 0;
    for (int i = 0; i < 250 && (done = ::waitpid(pid, &ws, WNOHANG)) == 0; ++i) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &ws, 0);
    }
    ::close(master);
    ASSERT_TRUE(WIFEXITED(ws)) << seen;
    EXPECT_EQ(WEXITSTATUS(ws), 3) << seen;
    EXPECT_NE(seen.find("[ OK ]"), std::string::npos) << seen;
    EXPECT_NE(seen.find('\a'), std::string::npos) << "a beep at full strength";
    // The bar shows the estimate truncated: 0.75, 1.5, 2.25 and 3 bits of 3.
    EXPECT_NE(seen.find("]  33%"), std::string::npos) << seen;
    EXPECT_NE(seen.find("]  66%"), std::string::npos) << seen;
}

}  // namespace
