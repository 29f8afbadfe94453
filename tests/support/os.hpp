// What the tests need from the operating system, with one form per platform
// (tests/support/posix, tests/support/windows), chosen by the build.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

// True when something (a file, a directory, a link) has this name.
bool path_exists(const std::string& path);

// Gives the file `from` a second name `to`; false when the file system cannot.
bool hard_link(const std::string& from, const std::string& to);

// Makes `link` a symbolic link to `target`; false where the system does not
// let this process make one (the caller leaves that case out then).
bool symbolic_link(const std::string& target, const std::string& link);

// A file that opens for reading but whose reads fail; empty when the platform
// offers none (the caller skips its test then).
std::string unreadable_file();

// A device on which every write fails for want of space; empty when the
// platform has none.
std::string full_device();

// Sets or removes a variable of this process's environment.
void set_env(const char* name, const char* value);
void unset_env(const char* name);

// The id of the running process, for names that must not collide.
int process_id();

// The end of a line in a file the library writes in text mode.
extern const char kTextLineEnd[];

// Runs `program` with `args` in directory `cwd`, standard input from the file
// `in`, standard output and error into the files `out` and `err` (created or
// truncated). Returns the exit status (128 + the signal for a killed process),
// or -1 when the program cannot be started.
int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                const std::string& in, const std::string& out, const std::string& err);

// n bytes of read-only zeros that take no memory until read (for digests of
// very long messages); nullptr on failure. Released with release_zero_pages.
const void* map_zero_pages(std::size_t n);
void release_zero_pages(const void* p, std::size_t n);

// The fatal report's options, set the platform's way for the life of the
// object (an options file on POSIX systems, the registry on Windows); a value
// left empty is absent. The settings before come back afterwards.
struct ReportSettings {
    std::optional<unsigned> no_message_box = std::nullopt;
    std::optional<unsigned> no_error_log = std::nullopt;
    std::optional<std::string> error_log_dir = std::nullopt;
};
class ReportOptions {
public:
    explicit ReportOptions(const ReportSettings& settings);
    ~ReportOptions();
    ReportOptions(const ReportOptions&) = delete;
    ReportOptions& operator=(const ReportOptions&) = delete;
    // Replaces the settings in place.
    void set(const ReportSettings& settings);

private:
    struct Saved;
    Saved* saved_;
};

// What the person running the program was shown by fatal reports since the
// object was made: the messages, in order (standard error lines on POSIX
// systems, message boxes on Windows).
class ShownMessages {
public:
    ShownMessages();
    ~ShownMessages();
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;
    std::vector<std::string> take();

private:
    bool taken_ = false;
};

}  // namespace qvtest
