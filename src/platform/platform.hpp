// The thin layer between the library and the operating system. Everything the
// library needs from the host goes through these functions. Each platform has
// its own directory beside this header (posix/, windows/) with the same set of
// definitions, and the build compiles exactly one of them; nothing outside
// src/platform knows which.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform_limits.hpp"

namespace quelvor::platform {

// ---- Memory. ----
// Overwrites n bytes with zeros in a way the compiler may not drop.
void secure_zero(void* p, std::size_t n);

// ---- Thread-local storage: one slot holding the calling thread's block. ----
// on_thread_exit runs at the end of every thread whose slot is set.
bool tls_create(void (*on_thread_exit)(void*));
void tls_delete();
void* tls_get();
void tls_set(void* value);
// True once tls_create has succeeded (and tls_delete has not run).
bool tls_ready();
// True when other threads may still be running, and inside the library, while
// it unloads. Here the unload steps also run from exit(), which does not stop
// the other threads first, so their blocks must stay; where unloading implies
// that the other threads are gone, it is false and the blocks are freed.
bool threads_outlive_unload();

// ---- The library lock: one process-wide mutex. ----
// Made at load before anything takes it, and deleted as the last unload step.
void lock_create();
void lock_delete();
void lock_acquire();
void lock_release();
class LockGuard {
public:
    LockGuard() { lock_acquire(); }
    ~LockGuard() { lock_release(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
};

// ---- Module and executable paths. ----
// kPathMax, the longest path the platform's file names take (NUL included),
// and kDirSeparator, the character that ends a directory in a path, come from
// the platform directory's own platform_limits.hpp.
// Full path of the file the library was loaded from (empty when unknown).
const char* module_path();
// Directory of the running executable with its trailing separator; false when
// unknown or when it does not fit in n bytes.
bool executable_dir(char* out, std::size_t n);

// ---- Options read at every fatal report (nothing cached). ----
struct Options {
    std::uint32_t no_message_box;
    std::uint32_t no_error_log;
    char error_log_dir[kPathMax];  // empty: the executable's directory
    bool error_log_dir_invalid;    // a directory was given but cannot be used
};
// Reads the options where the platform keeps them. A missing store, missing
// values or values of the wrong kind leave the defaults: 0, 0, "". Allocates
// no memory (the fatal report runs when the heap is exhausted).
Options options_read();

// ---- Reports to the person running the program. ----
// The error log, opened for appending (created if missing) in text mode:
// every '\n' written reaches the file as the platform's line end. A
// descriptor of the system or the runtime, -1 on failure. Nothing on this
// path allocates memory: it runs when the heap is exhausted.
int log_open_append(const char* path);
bool log_write(int fd, const char* text, std::size_t n);
bool log_close(int fd);
void event_log(std::uint32_t event_code, const char* message);
void message_box(const char* message);

// ---- Clocks. ----
// System time in 100-ns units since 1 January 1601 (UTC).
std::uint64_t system_time_100ns();
// Milliseconds of a monotonic counter (wraps every 49.7 days).
std::uint32_t tick_count_ms();
// Milliseconds elapsed since the library was loaded.
std::uint32_t ms_since_load();
// Calendar time in seconds since 1970.
std::int64_t calendar_seconds();
// The local time as exactly 24 characters, "Tue Dec 22 09:05:01 2026", plus NUL.
void local_time_text(char out[25]);
// Called once at load so ms_since_load has its origin.
void clock_mark_load();
// Formats a broken-down time as local_time_text does (for the platform forms).
void local_time_format(const std::tm& t, char out[25]);

// ---- Files. ----
// Opens a file for reading in binary mode while others may read and write it;
// nullptr when it cannot be opened. A directory is not a file that opens.
std::FILE* input_open(const char* name);

// An input file read through input_open.
// text: CR LF pairs are delivered as LF and a 0x1A byte ends the input.
class InputFile {
public:
    InputFile(const char* name, bool text);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool is_open() const { return file_ != nullptr; }
    // Reads up to n bytes; 0 at the end of the data or on an error.
    std::size_t read(std::uint8_t* out, std::size_t n);
    // True when a read failed (as opposed to reaching the end).
    bool failed() const { return failed_; }

private:
    bool refill();

    std::FILE* file_ = nullptr;
    bool text_ = false;
    bool failed_ = false;
    bool ended_ = false;
    // Text mode reads ahead, so that a CR can see the byte after it.
    std::uint8_t ahead_[4096];
    std::size_t ahead_pos_ = 0, ahead_len_ = 0;
};

// Creates (or truncates) a file for writing in binary mode; nullptr on failure.
std::FILE* output_open(const char* name);

// A file written through output_open, buffered.
class OutputFile {
public:
    explicit OutputFile(const char* name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    bool is_open() const { return file_ != nullptr; }
    // False when not all n bytes were written.
    bool write(const std::uint8_t* data, std::size_t n);
    // Flushes and closes; false when that failed (or the file was not open).
    bool close();

private:
    std::FILE* file_ = nullptr;
};

// Deletes a file; true when it is gone afterwards (a missing file counts).
// Only regular files and links are deleted: a directory, device node, FIFO or
// socket stays (false).
bool file_remove(const char* name);

// True when both names exist and denote one file, through links too (the same
// device and inode, or volume and file index). A file function checks this before it
// deletes or truncates its output, so that no call destroys its own input.
bool same_file(const char* a, const char* b);

// A file overwritten in place, through a descriptor of the runtime.
// rewrite_open: an existing file for reading and writing in binary mode, never
// created, not waiting on a device; -1 when it cannot be opened.
int rewrite_open(const char* name);
// The size of the open file when it is a regular file; false otherwise or
// when its status is unavailable.
bool rewrite_size(int fd, std::int64_t* size);
bool rewrite_rewind(int fd);
// Like write(2) and read(2): the byte count, or -1 with errno set.
std::int64_t rewrite_write(int fd, const std::uint8_t* data, std::size_t n);
std::int64_t rewrite_read(int fd, std::uint8_t* data, std::size_t n);
void rewrite_close(int fd);
// Commits a file's written data to the disk.
bool file_commit(int fd);

}  // namespace quelvor::platform

namespace quelvor::platform {

// ---- Readings for the random generator's entropy pools. ----
// Each gives its data to absorb(ctx, data, n), possibly in several pieces.
using Absorb = void (*)(void* ctx, const void* data, std::size_t n);
// Copies the memory statistics record (zero-filled first) into out; its length.
std::size_t entropy_memory_status(void* out, std::size_t n);
// Free allocation units of the current directory's file system; false on failure.
bool entropy_disk_free(std::uint32_t* free_units);
// The power-supply state; false when the system reports none.
bool entropy_power_status(Absorb absorb, void* ctx);
// A sweep of process and system state (the window list, or process statistics).
void entropy_system_state(Absorb absorb, void* ctx);
// n bytes of the operating system's random generator; false if it fails.
bool os_random(void* out, std::size_t n);
std::uint32_t process_id();
std::uint32_t thread_id();
// The user and computer names without a NUL; their length, or 0 when unknown
// or longer than n - 1.
std::size_t user_name(char* out, std::size_t n);
std::size_t computer_name(char* out, std::size_t n);

}  // namespace quelvor::platform

namespace quelvor::platform {

// ---- Seed files: small binary files read and rewritten in place. ----
// Descriptors of the runtime's low-level file interface, -1 on failure.
// Only a regular file opens: a symbolic link (or other reparse point), a
// directory, device or FIFO named as the file is refused without waiting on
// it.
// fd_open_rw: an existing file for reading and writing.
// fd_create_rw: the file for reading and writing, created if missing
// (*created tells which) readable and writable by its owner only; an
// existing file keeps its contents and its permissions.
// fd_owner_only: makes an existing file readable and writable by its owner
// only, where this process may change that (the caller's own file).
int fd_open_rw(const char* name);
int fd_create_rw(const char* name, bool* created);
void fd_owner_only(int fd);
// Locks bytes 0..n-1 for this descriptor alone, against other processes and
// other threads of this one; waits up to ten seconds for another holder to let go.
bool fd_lock(int fd, std::uint32_t n);
void fd_unlock(int fd, std::uint32_t n);
// One attempt at that lock, without waiting (each platform's own; fd_lock
// repeats it).
enum class LockAttempt { taken, busy, failed };
LockAttempt fd_try_lock(int fd, std::uint32_t n);
// Cuts (or extends) the file to n bytes.
bool fd_set_size(int fd, std::uint64_t n);
bool fd_rewind(int fd);
// Whole transfers where possible; the bytes moved, or -1. (file_commit puts
// the written bytes on the disk.)
std::int64_t fd_read(int fd, void* out, std::size_t n);
std::int64_t fd_write(int fd, const void* data, std::size_t n);
void fd_close(int fd);

void sleep_ms(std::uint32_t ms);

}  // namespace quelvor::platform

namespace quelvor::platform {

// ---- The entropy prompt window. ----
// The window shows the text and a progress bar of range 0..range, reports
// each key and mouse event to `input`, and ends when its OK is chosen, which
// it offers only once input.full() is true, or when its input ends.
// The Windows dialog is always the prompt there: when it cannot be created,
// the prompt ends at once with no events. The terminal that stands in for it
// elsewhere may be missing, and the console prompt is then used instead.
struct PromptInput {
    void* ctx;
    // True when the event counted; the window then shows progress(ctx).
    bool (*key)(void* ctx, std::uint32_t scan_code, bool down, std::uint32_t tick);
    bool (*mouse)(void* ctx, std::int32_t x, std::int32_t y, std::uint32_t tick);
    int (*progress)(void* ctx);
    bool (*full)(void* ctx);
};
// False when no window can be shown here and the console prompt is to stand in.
bool prompt_window(const char* text, int range, const PromptInput& input);
// The pointer's position on the screen; false (and 0, 0) where there is none.
bool cursor_position(std::int32_t* x, std::int32_t* y);

}  // namespace quelvor::platform

namespace quelvor::platform {

// ---- The library's own code, for the software integrity test. ----
// Gives absorb the bytes of the library's code as the linker wrote them to the
// library file, in file order, read from the image in memory. Where the loader
// patched addresses into the code, they are given back as the file holds them
// (link_base: the address the file was linked to run at). False when the
// library's image cannot be found.
bool module_code(Absorb absorb, void* ctx, std::uint64_t link_base);

}  // namespace quelvor::platform
