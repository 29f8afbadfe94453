// The tool's operating-system layer on POSIX systems.
#include "os.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qvtool {

namespace {

// Copies the text at once, because strerror may reuse its buffer in a later call.
std::string reason(int error) { return ::strerror(error); }

// The file the signal handler removes: copied before it is armed, so that the
// handler reads only a whole name.
char interrupted_file[4352];
// volatile sig_atomic_t is the type the language allows a handler and normal code to share.
volatile sig_atomic_t interrupted_armed = 0;

// Uses only calls permitted in a signal handler. Restoring the default action and raising the
// signal again makes the process end by that signal, so the parent sees the true cause.
void on_stop_signal(int sig) {
    if (interrupted_armed) ::unlink(interrupted_file);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

void os_remove_if_interrupted(const char* name) {
    static bool installed = false;
    // Disarmed before the name is overwritten; a signal during the copy then removes nothing
    // instead of a half-written name.
    interrupted_armed = 0;
    // nullptr stops here, which leaves the removal switched off. So does a name that would not fit
    // with its final zero byte, since a shortened one could be another file.
    if (name == nullptr || ::strlen(name) >= sizeof interrupted_file) return;
    ::memcpy(interrupted_file, name, ::strlen(name) + 1);
    interrupted_armed = 1;
    // The handlers are installed with the first name; later calls change only the name and the
    // flag.
    if (installed) return;
    installed = true;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction now {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = on_stop_signal;
        ::sigemptyset(&act.sa_mask);
        ::sigaction(sig, &act, nullptr);
    }
}

// POSIX makes no difference between text and binary streams.
void os_prepare_stdio() {}

int os_open_input(const char* name, std::string& why) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = reason(errno);
        return -1;
    }
    // A directory opens here, but is no input file.
    struct stat st {};
    // If fstat itself fails, st is still all zero and S_ISDIR is false, so the reason comes from
    // errno.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // Taken before close, which may change errno.
        why = reason(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int os_open_output(const char* name, std::string& why) {
    // An existing file loses its content at this moment. Where it should survive a failure,
    // os_create_new followed by os_replace is the way.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) why = reason(errno);
    return fd;
}

int os_create_new(const char* name, bool& exists, std::string& why) {
    const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) why = reason(errno);
    return fd;
}

namespace {

mode_t umask_now() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t new_file_mode(int mode) {
    if (mode == kModeShared) return 0666 & ~umask_now();
    if (mode == kModeOwnerOnly) return 0600 & ~umask_now();
    return static_cast<mode_t>(mode) & 0777;
}

// Flushes a file to disk. A file system that cannot (EINVAL) has nothing
// there to lose.
bool flushed(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

// Flushes the directory that holds `name`, so that a rename into it lasts.
bool sync_directory(const std::string& name, std::string& why) {
    const std::size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool ok = flushed(fd);
    if (!ok) why = reason(errno);
    ::close(fd);
    return ok;
}

// Closes fd after a failure whose reason is already in `why`.
bool give_up(int fd) {
    ::close(fd);
    return false;
}

}  // namespace

int os_output_links(const std::string& name, std::string& why) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return 0;
    // As a shell redirect: a file this user may not write is refused, even
    // where the directory would let it be replaced.
    if (::access(name.c_str(), W_OK) != 0) {
        why = reason(errno);
        return -1;
    }
    return st.st_nlink > 1 ? static_cast<int>(st.st_nlink) : 1;
}

bool os_replace(int fd, const std::string& from, const std::string& to, int mode, bool force_mode, std::string& why) {
    mode_t perms = new_file_mode(mode);
    struct stat old {};
    if (!force_mode && ::stat(to.c_str(), &old) == 0) {
        perms = old.st_mode & 07777;
        // The owner and group stay where the system lets them (a user may give
        // a file only to a group of their own). Where they cannot, the new
        // file grants no one what the old one did not: no set-id bits, and no
        // group rights for a group that is not the old one.
        const bool owner = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        const bool group = owner || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        if (!owner) perms &= ~static_cast<mode_t>(S_ISUID);
        if (!group) perms &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    }
    // On disk before the name: a crash after the rename finds the whole file.
    if (::fchmod(fd, perms) != 0 || !flushed(fd)) {
        why = reason(errno);
        return give_up(fd);
    }
    if (os_close(fd, why) != 0) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) {
        why = reason(errno);
        return false;
    }
    return sync_directory(to, why);
}

bool os_write_in_place(int fd, const std::string& to, std::string& why) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        why = reason(errno);
        return give_up(fd);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out < 0) {
        why = reason(errno);
        return give_up(fd);
    }
    char buf[64 * 1024];
    off_t total = 0;
    for (;;) {
        const std::int64_t n = os_read(fd, buf, sizeof buf, why);
        if (n < 0) {
            give_up(out);
            return give_up(fd);
        }
        if (n == 0) break;
        for (std::int64_t done = 0; done < n;) {
            const std::int64_t w = os_write(out, buf + done, static_cast<std::size_t>(n - done), why);
            if (w <= 0) {
                if (w == 0) why = "nothing written";
                give_up(out);
                return give_up(fd);
            }
            done += w;
        }
        total += static_cast<off_t>(n);
    }
    ::close(fd);
    if (::ftruncate(out, total) != 0 || !flushed(out)) {
        why = reason(errno);
        return give_up(out);
    }
    return os_close(out, why) == 0;
}

bool os_regular_or_absent(const std::string& name) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is not a regular file here. Errors other
    // than a missing name give false as well.
    if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

std::uint64_t os_regular_size(int fd) {
    struct stat st {};
    // An empty file also gives 0, so callers cannot tell it from an unknown size.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return static_cast<std::uint64_t>(st.st_size);
    return 0;
}

std::int64_t os_read(int fd, void* data, std::size_t n, std::string& why) {
    for (;;) {
        const ssize_t r = ::read(fd, data, n);
        // May be fewer bytes than asked for; 0 is the end of the input.
        if (r >= 0) return r;
        if (errno != EINTR) {
            why = reason(errno);
            return -1;
        }
    }
}

std::int64_t os_write(int fd, const void* data, std::size_t n, std::string& why) {
    for (;;) {
        const ssize_t w = ::write(fd, data, n);
        // A short count is passed on as it is; writing the rest is the caller's task.
        if (w >= 0) return w;
        if (errno != EINTR) {
            why = reason(errno);
            return -1;
        }
    }
}

int os_close(int fd, std::string& why) {
    // Not repeated after an interruption, unlike read and write: the descriptor may already be
    // closed and its number in use again.
    if (::close(fd) == 0) return 0;
    why = reason(errno);
    return -1;
}

void os_remove(const char* name) { ::unlink(name); }

bool os_same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    // Device and inode number together identify a file; if either name is missing, the answer is
    // false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool os_stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

int os_terminal_columns() {
    struct winsize ws {};
    // Some terminals report 0 columns; that and any width below 20 fall back to 80.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
    return 80;
}

bool os_backslash_separates() { return false; }

bool os_event_source(bool, const std::string&, std::string& why) {
    why = "the event log is Windows's; here the library reports through syslog";
    return false;
}

std::string os_event_source_key() { return ""; }

namespace {

// The terminal's settings while a password is read with echo off, put back
// by a signal that stops the tool meanwhile.
int prompt_fd = -1;
struct termios prompt_saved {};

void on_prompt_signal(int sig) {
    if (prompt_fd >= 0) ::tcsetattr(prompt_fd, TCSAFLUSH, &prompt_saved);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void say(int fd, const char* text) {
    for (std::size_t n = ::strlen(text); n > 0;) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

}  // namespace

int os_ask_password(const char* prompt, std::string& answer, std::string& why) {
    answer.clear();
    answer.reserve(1024);  // no copy left behind by growing, for the usual lengths
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = reason(errno);
        return 1;
    }
    struct termios now {};
    if (::tcgetattr(fd, &now) != 0) {
        why = reason(errno);
        ::close(fd);
        return 1;
    }
    prompt_saved = now;
    struct sigaction act {}, old[4];
    act.sa_handler = on_prompt_signal;
    ::sigemptyset(&act.sa_mask);
    const int sigs[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int i = 0; i < 4; ++i) ::sigaction(sigs[i], &act, &old[i]);
    prompt_fd = fd;
    now.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    now.c_lflag |= ICANON;
    // Echo off first (dropping what was typed before the question), then the
    // question: an answer typed after it is neither shown nor lost.
    int result = 0;
    if (::tcsetattr(fd, TCSAFLUSH, &now) != 0) {
        why = reason(errno);
        result = -1;
    }
    say(fd, prompt);
    // One line, a byte at a time so that nothing after it is taken.
    while (result == 0) {
        char c = 0;
        const ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            why = reason(errno);
            result = -1;
        } else if (r == 0 || c == '\n') {
            break;
        } else {
            answer.push_back(c);
        }
        c = 0;
    }
    ::tcsetattr(fd, TCSAFLUSH, &prompt_saved);
    prompt_fd = -1;
    for (int i = 0; i < 4; ++i) ::sigaction(sigs[i], &old[i], nullptr);
    say(fd, "\n");
    ::close(fd);
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return result;
}

}  // namespace qvtool
