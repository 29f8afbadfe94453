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
// Creates a new file that did not exist, for reading and writing, readable and
// writable by its owner only; -1 when it cannot (`exists` tells that the name
// was taken).
int os_create_new(const char* name, bool& exists, std::string& why);

// The permissions of a new output: those a shell redirect gives (0666 less the
// umask), those of a secret (0600 less the umask), or a mode of 0 to 0777 as
// it stands. Windows keeps what its runtime gives.
inline constexpr int kModeShared = -1;
inline constexpr int kModeOwnerOnly = -2;

// What an output finds at the name of an existing regular file: 0 when there
// is none, else how many names (hard links) the file has; -1 with the reason
// ("Permission denied") when this user may not write it.
int os_output_links(const std::string& name, std::string& why);
// Finishes a file written through fd under the name `from`: flushes it to
// disk, gives it the owner, group and permissions of the file `to` where that
// exists and the system allows it (always `mode` with `force_mode`; a new file
// gets `mode`), closes it (a failed close is a failed write), renames it over
// `to` and flushes the directory.
bool os_replace(int fd, const std::string& from, const std::string& to, int mode, bool force_mode, std::string& why);
// Writes what was written through fd, from its start, over the existing file
// `to` and cuts that to the new length: its names, owner and permissions
// stay. Flushes it to disk and closes both.
bool os_write_in_place(int fd, const std::string& to, std::string& why);
// The temporary file to remove when the tool is stopped by a signal (Ctrl-C,
// a hang-up, a kill; on Windows Ctrl-C, Ctrl-Break, a closed console) before
// the file is complete; nullptr once there is none.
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

// True where a backslash separates the parts of a path (Windows), so that a
// name holding one is written as it is, never escaped.
bool os_backslash_separates();
// Registers (install) or removes the event source "quelvorlib" of the
// system's Application log, with `message_file` (the DLL holding the message
// table) as its EventMessageFile. False with the reason where it cannot be
// done, or where the system keeps no such log.
bool os_event_source(bool install, const std::string& message_file, std::string& why);
// The registry key of that event source, as the system names it ("" where
// there is none).
std::string os_event_source_key();
// Shows `prompt` on the terminal (not standard error: the controlling
// terminal, or the console) and reads one line with echo off, without its
// line end: 0 with the line in `answer`, 1 when there is no terminal, -1 when
// reading failed; `why` says what happened.
int os_ask_password(const char* prompt, std::string& answer, std::string& why);

}  // namespace qvtool
