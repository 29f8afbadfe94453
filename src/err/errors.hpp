// The error table, its lookup, and the fatal report.
#pragma once
#include <cstdint>

#include "quelvor.h"

namespace quelvor {

struct ErrorEntry {
    std::int32_t code;
    const char* name;
    const char* message;
};

// The row for code (or -code), or nullptr when the code has no text.
const ErrorEntry* error_entry(std::int32_t code);

// Event codes of the fatal reports.
inline constexpr std::uint32_t kEventPowerUpFailed = 0xC0001F40;
inline constexpr std::uint32_t kEventIntegrityFailed = 0xC0001F41;
inline constexpr std::uint32_t kEventHealthCheckFailed = 0xC0001F42;
inline constexpr std::uint32_t kEventMemory = 0xC000029A;

// Reports a failure that cannot be returned to a caller: the system's event
// log, the error log file "apierr.log" and a message to the person running the
// program (a message box, or standard error), as the options allow. Never
// fails visibly; the caller decides whether the process goes on.
void report_fatal(const char* message, std::uint32_t event_code);

// report_fatal, then the normal process exit with status 1 (exit handlers run).
[[noreturn]] void fatal_exit(const char* message, std::uint32_t event_code);

// Formats one error log entry: the 24-character local time and a newline, then
// "quelvorlib (<code as signed 32-bit>) <message>\n". Returns the length written
// (the buffer is always NUL-terminated; n must be at least 1).
std::size_t error_log_entry(char* out, std::size_t n, const char* local_time24, const char* message,
                            std::uint32_t event_code);

}  // namespace quelvor
