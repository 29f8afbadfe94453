// Where fatal reports go on this platform: syslog, and a line on standard error.
#include <syslog.h>
#include <unistd.h>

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

std::FILE* log_open_append(const char* path) { return std::fopen(path, "ae"); }

void message_box(const char* message) {
    // Nothing waits: a library must not block a program that has no one at the terminal.
    std::fprintf(stderr, "quelvorlib: %s\n", message);
    std::fflush(stderr);
}

}  // namespace quelvor::platform
