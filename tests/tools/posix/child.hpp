// The tool started in a child process of the test, for what run() cannot
// set: another user, a limit, a session without a terminal, a pipe.
#pragma once

#include "tools/cli.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qvcli {

// The sanitizers' own bookkeeping takes memory and address space of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// In a child: becomes the tool with `args`, in `cwd`.
[[noreturn]] inline void exec_tool(const std::vector<std::string>& args, const std::string& cwd) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv = {const_cast<char*>(QUELVOR_TOOL_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUELVOR_TOOL_PATH, argv.data());
    ::_exit(127);
}

// How the child differs from the test: its user (when the test runs as root),
// a limit on its address space, a session of its own (so no controlling
// terminal).
struct ChildSetting {
    uid_t user = static_cast<uid_t>(-1);
    rlim_t address_space = 0;  // bytes; 0 for no limit
    bool new_session = false;
};

// Runs the tool as run() does (standard input from `input`, output and error
// into files of `dir`), with the setting applied in the child.
inline Result run_child(const qvtest::TempDir& dir, const std::vector<std::string>& args, const ChildSetting& setting,
                        const std::string& input = "") {
    const std::string in = dir.write(".stdin", input), out = dir.file(".stdout"), err = dir.file(".stderr");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fds[3] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
                            ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)};
        for (int i = 0; i < 3; ++i)
            if (fds[i] < 0 || ::dup2(fds[i], i) < 0) ::_exit(126);
        if (setting.new_session && ::setsid() < 0) ::_exit(126);
        if (setting.address_space) {
            const rlimit limit{setting.address_space, setting.address_space};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (setting.user != static_cast<uid_t>(-1) && (::setgid(setting.user) != 0 || ::setuid(setting.user) != 0))
            ::_exit(126);
        exec_tool(args, dir.path());
    }
    Result r;
    int ws = 0;
    if (pid < 0 || ::waitpid(pid, &ws, 0) != pid) return r;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    r.out = qvtest::read_file(out);
    r.err = qvtest::read_file(err);
    for (const std::string& f : {in, out, err}) ::unlink(f.c_str());
    return r;
}

}  // namespace qvcli
