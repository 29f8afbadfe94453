// The fatal report: the system's event log, the error log file "apierr.log",
// and a message for the person running the program, each as the options allow.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "err/errors.hpp"
#include "platform/platform.hpp"

namespace quelvor {

namespace {

constexpr const char kModuleName[] = "quelvorlib";
constexpr const char kLogName[] = "apierr.log";

// Builds "<dir>/apierr.log" into out; false when it does not fit. A path that
// is too long is refused rather than cut into another path.
bool log_path(char* out, std::size_t n, const platform::Options& opt) {
    char dir[platform::kPathMax];
    if (opt.error_log_dir_invalid) return false;
    if (opt.error_log_dir[0] == '\0') {
        if (!platform::executable_dir(dir, sizeof dir)) return false;
    } else {
        const std::size_t len = std::strlen(opt.error_log_dir);
        if (len + 2 > sizeof dir) return false;
        std::memcpy(dir, opt.error_log_dir, len + 1);
        if (dir[len - 1] != platform::kDirSeparator) {
            dir[len] = platform::kDirSeparator;
            dir[len + 1] = '\0';
        }
    }
    const int w = std::snprintf(out, n, "%s%s", dir, kLogName);
    return w > 0 && static_cast<std::size_t>(w) < n;
}

// The entry goes to the file in one write when it fits the buffer here (every
// message of the library does), else in its three pieces. Nothing here
// allocates: the report of an exhausted heap must reach the log too. False
// when the entry did not reach the log: its path cannot be made (path is then
// empty), the file does not open, or the write or close fails (a full disk).
bool append_log(const char* message, std::uint32_t event_code, const platform::Options& opt, char* path,
                std::size_t path_size) {
    if (!log_path(path, path_size, opt)) {
        path[0] = '\0';
        return false;
    }
    const int fd = platform::log_open_append(path);
    if (fd < 0) return false;
    char when[25];
    platform::local_time_text(when);
    char entry[1024];
    const std::size_t message_length = std::strlen(message);
    bool written;
    if (message_length + 64 <= sizeof entry) {
        const std::size_t len = error_log_entry(entry, sizeof entry, when, message, event_code);
        written = platform::log_write(fd, entry, len);
    } else {
        const std::size_t head = error_log_entry(entry, sizeof entry, when, "", event_code);
        // The head ends with the message's (empty) line end: write it without.
        written = platform::log_write(fd, entry, head - 1) && platform::log_write(fd, message, message_length) &&
                  platform::log_write(fd, "\n", 1);
    }
    return platform::log_close(fd) && written;
}

// What the system log and the person are told when the error log could not
// be written (a program in a folder it may not write, as under Program Files,
// sets ErrorLogDir).
void log_failure_note(char* out, std::size_t n, const char* path) {
    if (path[0] == '\0')
        std::snprintf(out, n, "%s could not be written: its path is too long (ErrorLogDir)", kLogName);
    else
        std::snprintf(out, n, "%s could not be written: %s (set ErrorLogDir to a folder this program may write)",
                      kLogName, path);
}

}  // namespace

std::size_t error_log_entry(char* out, std::size_t n, const char* local_time24, const char* message,
                            std::uint32_t event_code) {
    // The date stands on a line of its own, then module, signed event code, message.
    const int w = std::snprintf(out, n, "%s\n%s (%d) %s\n", local_time24, kModuleName,
                                static_cast<int>(static_cast<std::int32_t>(event_code)), message);
    if (w < 0) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(w) < n ? static_cast<std::size_t>(w) : n - 1;
}

void report_fatal(const char* message, std::uint32_t event_code) {
    if (!message) message = "";
    platform::event_log(event_code, message);
    const platform::Options opt = platform::options_read();
    char path[platform::kPathMax];
    char note[platform::kPathMax + 96];
    char shown[sizeof note + 512];
    const char* text = message;
    if (opt.no_error_log == 0 && !append_log(message, event_code, opt, path, sizeof path)) {
        log_failure_note(note, sizeof note, path);
        platform::event_log(event_code, note);
        std::snprintf(shown, sizeof shown, "%s (%s)", message, note);
        text = shown;
    }
    if (opt.no_message_box == 0) platform::message_box(text);
}

void fatal_exit(const char* message, std::uint32_t event_code) {
    report_fatal(message, event_code);
    std::exit(1);
}

}  // namespace quelvor
