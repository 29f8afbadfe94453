// Where fatal reports go on this platform: syslog, and a line on standard error.
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.hpp"

namespace quelvor::platform {

void event_log(std::uint32_t event_code, const char* message) {
    // LOG_USER with our own identity for this one message. closelog drops the
    // identity again; an application that set its own with openlog gets the
    // default identity until it calls openlog again.
    openlog("quelvorlib", LOG_PID, LOG_USER);
    syslog(LOG_ERR, "event 0x%08X (%d): %s", static_cast<unsigned>(event_code),
           static_cast<int>(static_cast<std::int32_t>(event_code)), message);
    closelog();
}

// The system's descriptors rather than a buffered file, which would allocate.
int log_open_append(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool log_write(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, text, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        text += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool log_close(int fd) { return ::close(fd) == 0; }

void message_box(const char* message) {
    // Nothing waits: a library must not block a program that has no one at the terminal.
    std::fprintf(stderr, "quelvorlib: %s\n", message);
    std::fflush(stderr);
}

}  // namespace quelvor::platform
