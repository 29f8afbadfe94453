// The tests' operating-system helpers on POSIX systems.
#include "support/os.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/vec_file.hpp"

// POSIX leaves this declaration to the program. run_program passes it to posix_spawn, so the child
// sees what set_env and ReportOptions have changed.
extern char** environ;

namespace qvtest {

std::string make_temp_dir() {
    // mkdtemp replaces the six X's in place, so the name must be in a writable string, which then
    // holds the name of the directory made.
    std::string templ = (std::filesystem::temp_directory_path() / "quelvor-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

bool path_exists(const std::string& path) {
    struct stat st{};
    // lstat does not follow a link, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(path.c_str(), &st) == 0;
}

bool hard_link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()) == 0; }

bool symbolic_link(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

// Reading the process's own memory from offset 0 fails: nothing is mapped there.
std::string unreadable_file() { return "/proc/self/mem"; }

std::string full_device() { return "/dev/full"; }

void set_env(const char* name, const char* value) { setenv(name, value, 1); }
void unset_env(const char* name) { unsetenv(name); }

int process_id() { return static_cast<int>(getpid()); }

const char kTextLineEnd[] = "\n";

int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                const std::string& in, const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child performs these actions in the order they are added. The three opens come before
    // the change of directory, so relative names for in, out and err refer to the caller's
    // directory, not to cwd.
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which must not change or go away until posix_spawn
    // has returned.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int ws = 0;
    // A signal can interrupt the wait. Without the retry, ws would still be 0 and would read as a
    // clean exit.
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    // A child that returns 3 gives 3; one killed by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

// Untouched anonymous pages read as zeros and take no memory.
const void* map_zero_pages(std::size_t n) {
    void* p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not a null pointer, so it is turned into the
    // nullptr that callers test for.
    return p == MAP_FAILED ? nullptr : p;
}

void release_zero_pages(const void* p, std::size_t n) { munmap(const_cast<void*>(p), n); }

// ---- Report options: a file of "Name=value" lines named by QUELVOR_OPTIONS ----

struct ReportOptions::Saved {
    TempDir dir;
    std::string path;
    // Tells a variable that was unset from one set to an empty string, so that the destructor can
    // bring back either state.
    bool had = false;
    std::string old;
};

ReportOptions::ReportOptions(const ReportSettings& settings) : saved_(new Saved) {
    saved_->path = saved_->dir.file("options");
    const char* old = std::getenv("QUELVOR_OPTIONS");
    saved_->had = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    if (old) saved_->old = old;
    set(settings);
    setenv("QUELVOR_OPTIONS", saved_->path.c_str(), 1);
}

// Rewrites the whole file each time, so a setting absent from s disappears instead of keeping its
// earlier value. The path stays the same, so the environment needs no change. With only
// no_message_box = 1 the file is the single line "NoMessageBox=1".
void ReportOptions::set(const ReportSettings& s) {
    std::string text;
    if (s.no_message_box) text += "NoMessageBox=" + std::to_string(*s.no_message_box) + "\n";
    if (s.no_error_log) text += "NoErrorLog=" + std::to_string(*s.no_error_log) + "\n";
    if (s.error_log_dir) text += "ErrorLogDir=" + *s.error_log_dir + "\n";
    saved_->dir.write("options", text);
}

ReportOptions::~ReportOptions() {
    if (saved_->had)
        setenv("QUELVOR_OPTIONS", saved_->old.c_str(), 1);
    else
        unsetenv("QUELVOR_OPTIONS");
    // Deleting Saved also removes the directory with the options file, so this comes after the
    // variable has stopped naming that file.
    delete saved_;
}

// ---- What was shown: "quelvorlib: <message>" lines on standard error ----

ShownMessages::ShownMessages() { testing::internal::CaptureStderr(); }

ShownMessages::~ShownMessages() {
    // GoogleTest allows one capture of standard error at a time, so a capture nobody took must be
    // ended here or the next one would abort.
    if (!taken_) (void)take();
}

// Works once: fetching the text ends the capture, so a second call returns an empty list.
std::vector<std::string> ShownMessages::take() {
    std::vector<std::string> shown;
    if (taken_) return shown;
    taken_ = true;
    const std::string text = testing::internal::GetCapturedStderr();
    static const std::string kPrefix = "quelvorlib: ";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Other output on standard error is dropped, and the prefix is cut off: "quelvorlib: bad"
        // is kept as "bad".
        if (line.rfind(kPrefix, 0) == 0) shown.push_back(line.substr(kPrefix.size()));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return shown;
}

}  // namespace qvtest
