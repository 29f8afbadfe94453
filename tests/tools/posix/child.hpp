// The tool started in a child process of the test, for what run() cannot
// set: another user, a limit, a session without a terminal, a pipe.
#pragma once

#include "tools/cli.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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
[[noreturn]] inline void exec_tool(const std::vector<std::string>& args, const std::string& cwd,
                                   const char* tool = QUELVOR_TOOL_PATH) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv = {const_cast<char*>(tool)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(tool, argv.data());
    ::_exit(127);
}

// The tool where another user can run it. The build tree may lie in a home
// that user cannot enter (root's is 0700), so the tool and its library are
// copied once into a directory anyone may enter, and the copy finds its
// library there through LD_LIBRARY_PATH, which comes before the build's runpath.
inline const qvtest::TempDir& tool_copy_dir() {
    static const qvtest::TempDir dir;
    static const bool copied = [] {
        namespace fs = std::filesystem;
        const fs::path to(dir.path());
        fs::copy_file(QUELVOR_TOOL_PATH, to / "quelvor");
        fs::copy_file(QUELVOR_LIBRARY_PATH, to / fs::path(QUELVOR_LIBRARY_PATH).filename());
        fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
        return true;
    }();
    (void)copied;
    return dir;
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
    const bool other_user = setting.user != static_cast<uid_t>(-1);
    const std::string tool = other_user ? tool_copy_dir().file("quelvor") : std::string(QUELVOR_TOOL_PATH);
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
        if (other_user && (::setgid(setting.user) != 0 || ::setuid(setting.user) != 0 ||
                           ::setenv("LD_LIBRARY_PATH", tool_copy_dir().path().c_str(), 1) != 0))
            ::_exit(126);
        exec_tool(args, dir.path(), tool.c_str());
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
