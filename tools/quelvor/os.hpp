// The few things the tool needs from the operating system beyond the C
// library, with one form per platform (posix/os.cpp, windows/os.cpp), chosen
// by the build. Descriptors are the C runtime's; all files are binary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvtool {

// Puts standard input and output into binary mode, where the platform has
// another; called once at the start.
void os_prepare_stdio();

inline constexpr int kStdinFd = 0;
inline constexpr int kStdoutFd = 1;

// Opens a file for reading; -1 when it cannot, a directory included.
int os_open_input(const char* name);
// Creates or truncates a file for writing; -1 when it cannot.
int os_open_output(const char* name);
// The size of an open regular file; 0 for anything else or when unknown.
std::uint64_t os_regular_size(int fd);
// Like read(2) and write(2): the byte count, or -1 (interruptions are retried).
std::int64_t os_read(int fd, void* data, std::size_t n);
std::int64_t os_write(int fd, const void* data, std::size_t n);
// 0, or -1 when the close reports an error.
int os_close(int fd);
void os_remove(const char* name);
// True when both names exist and are one file (through links too).
bool os_same_file(const std::string& a, const std::string& b);

}  // namespace qvtool
