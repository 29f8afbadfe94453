// The few things the tool needs from the operating system beyond the C
// library, with one form per platform (posix/os.cpp, windows/os.cpp), chosen
// by the build. Descriptors are the C runtime's; all files are binary. A
// function that fails leaves the system's reason ("No such file or
// directory") in `why`.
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

// Opens a file for reading; -1 when it cannot. A directory is refused ("Is a
// directory").
int os_open_input(const char* name, std::string& why);
// Creates or truncates a file for writing; -1 when it cannot.
int os_open_output(const char* name, std::string& why);
// Creates a new file that did not exist, readable and writable by its owner
// only; -1 when it cannot (`exists` tells that the name was taken).
int os_create_new(const char* name, bool& exists, std::string& why);
// Finishes a file written through fd under the name `from`: gives it the
// permissions of the file `to` when that exists (else those a new file gets),
// closes it (a failed close is a failed write) and renames it over `to`.
bool os_replace(int fd, const std::string& from, const std::string& to, std::string& why);
// The temporary file to remove when the tool is stopped by a signal (Ctrl-C,
// a hang-up, a kill) before the file is complete; nullptr once there is none.
// On Windows the file is open while the tool runs and stays.
void os_remove_if_interrupted(const char* name);
// True when the name is a regular file, or does not exist.
bool os_regular_or_absent(const std::string& name);
// The size of an open regular file; 0 for anything else or when unknown.
std::uint64_t os_regular_size(int fd);
// Like read(2) and write(2): the byte count, or -1 (interruptions are retried).
std::int64_t os_read(int fd, void* data, std::size_t n, std::string& why);
std::int64_t os_write(int fd, const void* data, std::size_t n, std::string& why);
// 0, or -1 when the close reports an error.
int os_close(int fd, std::string& why);
void os_remove(const char* name);
// True when both names exist and are one file (through links too).
bool os_same_file(const std::string& a, const std::string& b);
// True when standard error is a terminal (the progress line goes there).
bool os_stderr_is_terminal();
// The width of that terminal in columns, or 80.
int os_terminal_columns();

// Shows `prompt` on the terminal (not standard error: the controlling
// terminal, or the console) and reads one line with echo off, without its
// line end: 0 with the line in `answer`, 1 when there is no terminal, -1 when
// reading failed; `why` says what happened.
int os_ask_password(const char* prompt, std::string& answer, std::string& why);

}  // namespace qvtool
