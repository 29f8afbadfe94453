// The tool's operating-system layer on Windows, through the C runtime's
// descriptors (binary mode everywhere) and the file identity of the system.
#include "os.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <string>

// The runtime expands wildcards in the arguments (quelvor hash *.txt at a
// Windows prompt, which leaves that to each program); an argument that
// matches nothing stays as it was typed.
extern "C" {
int _dowildcard = -1;
}

namespace qvtool {

namespace {

unsigned chunk(std::size_t n) { return static_cast<unsigned>(n < INT_MAX ? n : INT_MAX); }

std::string reason(int error) { return ::strerror(error); }

// The system's text for an error of its own, without the full stop and line
// end it comes with; the runtime's texts where they say the same.
std::string system_reason(DWORD error) {
    if (error == ERROR_ACCESS_DENIED) return reason(EACCES);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return reason(ENOENT);
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.' || text[n - 1] == ' ')) --n;
    if (n == 0) return "system error " + std::to_string(error);
    return std::string(text, n);
}

bool is_directory(const char* name) {
    struct _stat64 st {};
    return _stat64(name, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR;
}

}  // namespace

namespace {

// Under its manifest the tool's code page is UTF-8, and so are the names it
// prints; a console shows them so while the tool runs, and gets its own code
// page back at the end (0: it was not changed).
UINT g_console_output_cp = 0;

void restore_console_output_cp() {
    if (g_console_output_cp != 0) SetConsoleOutputCP(g_console_output_cp);
}

// The file the console control handler removes (Ctrl-C, Ctrl-Break, a closed
// console window): copied before it is armed, so that the handler, which runs
// on a thread of its own, reads only a whole name. The file is open for
// writing then; it was created to allow that (os_create_new), and goes when
// the process ends and closes it.
char interrupted_file[MAX_PATH * 4];
volatile LONG interrupted_armed = 0;

BOOL WINAPI on_console_stop(DWORD) {
    if (InterlockedCompareExchange(&interrupted_armed, 0, 0) != 0) DeleteFileA(interrupted_file);
    // The process ends without running its exit handlers.
    restore_console_output_cp();
    return FALSE;  // the next handler, the system's, ends the process
}

void install_console_handler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(on_console_stop, TRUE);
}

}  // namespace

// Binary standard streams: the data the tool reads and writes are bytes, and
// its text output has the same LF line ends as on other platforms.
void os_prepare_stdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT console_cp = GetConsoleOutputCP();
    if (GetACP() == CP_UTF8 && console_cp != 0 && console_cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        g_console_output_cp = console_cp;
        std::atexit(restore_console_output_cp);
        install_console_handler();
    }
}

void os_remove_if_interrupted(const char* name) {
    InterlockedExchange(&interrupted_armed, 0);
    if (name == nullptr || ::strlen(name) >= sizeof interrupted_file) return;
    ::memcpy(interrupted_file, name, ::strlen(name) + 1);
    InterlockedExchange(&interrupted_armed, 1);
    install_console_handler();
}

int os_open_input(const char* name, std::string& why) {
    if (is_directory(name)) {
        why = reason(EISDIR);
        return -1;
    }
    const int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // A pattern that matched no file reaches us as typed: no file has such a
    // name, so it is not found (the runtime says "Invalid argument").
    if (fd < 0) why = reason(errno == EINVAL && ::strpbrk(name, "*?") ? ENOENT : errno);
    return fd;
}

int os_open_output(const char* name, std::string& why) {
    // The runtime refuses a directory as "Permission denied".
    if (is_directory(name)) {
        why = reason(EISDIR);
        return -1;
    }
    const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) why = reason(errno);
    return fd;
}

// Shared as the runtime's _open shares a file (the library's file functions
// write it by name while it is open here), and with FILE_SHARE_DELETE, so
// that the console control handler can remove it while it is open.
int os_create_new(const char* name, bool& exists, std::string& why) {
    exists = false;
    // Read and write: a finished output with several names is copied back
    // from it into the file they share.
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        why = exists ? reason(EEXIST) : system_reason(error);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        why = reason(errno);
        CloseHandle(h);
        DeleteFileA(name);
    }
    return fd;
}

// A read-only file is refused, as the runtime refuses to open it for writing;
// the number of names comes from the file itself.
int os_output_links(const std::string& name, std::string& why) {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        why = reason(EACCES);
        return -1;
    }
    HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD links = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 1;
    CloseHandle(h);
    return links > 1 ? static_cast<int>(links) : 1;
}

// Windows keeps no Unix permissions to carry over, so the mode stays the
// runtime's; the file is flushed to disk (as FlushFileBuffers does) and, since
// an open file cannot be renamed, closed first.
bool os_replace(int fd, const std::string& from, const std::string& to, int, bool, std::string& why) {
    if (_commit(fd) != 0) {
        why = reason(errno);
        _close(fd);
        return false;
    }
    if (os_close(fd, why) != 0) return false;
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    why = system_reason(GetLastError());
    return false;
}

bool os_write_in_place(int fd, const std::string& to, std::string& why) {
    const int out = _lseeki64(fd, 0, SEEK_SET) == 0 ? _open(to.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT) : -1;
    if (out < 0) {
        why = reason(errno);
        _close(fd);
        return false;
    }
    char buf[64 * 1024];
    std::int64_t total = 0;
    bool ok = true;
    for (;;) {
        const std::int64_t n = os_read(fd, buf, sizeof buf, why);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (std::int64_t done = 0; ok && done < n;) {
            const std::int64_t w = os_write(out, buf + done, static_cast<std::size_t>(n - done), why);
            if (w == 0) why = "nothing written";
            ok = w > 0;
            done += ok ? w : 0;
        }
        if (!ok) break;
        total += n;
    }
    _close(fd);
    if (ok) {
        const errno_t cut = _chsize_s(out, total);
        ok = cut == 0 && _commit(out) == 0;
        if (!ok) why = reason(cut != 0 ? cut : errno);
    }
    if (!ok) {
        _close(out);
        return false;
    }
    return os_close(out, why) == 0;
}

// Asked of the file itself, not of the runtime's stat, which does not know the
// devices (NUL, COM1) that every directory holds.
bool os_regular_or_absent(const std::string& name) {
    HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(h);
    return regular;
}

std::uint64_t os_regular_size(int fd) {
    struct _stat64 st {};
    if (_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG && st.st_size > 0)
        return static_cast<std::uint64_t>(st.st_size);
    return 0;
}

std::int64_t os_read(int fd, void* data, std::size_t n, std::string& why) {
    const int r = _read(fd, data, chunk(n));
    if (r < 0) why = reason(errno);
    return r;
}

std::int64_t os_write(int fd, const void* data, std::size_t n, std::string& why) {
    const int w = _write(fd, data, chunk(n));
    if (w < 0) why = reason(errno);
    return w;
}

int os_close(int fd, std::string& why) {
    if (_close(fd) == 0) return 0;
    why = reason(errno);
    return -1;
}

void os_remove(const char* name) { _unlink(name); }

// One file is one volume serial number and one file index.
bool os_same_file(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* names[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        HANDLE h = CreateFileA(names[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const BOOL ok = GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
        if (!ok) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool os_stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

int os_terminal_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        const int w = info.srWindow.Right - info.srWindow.Left + 1;
        if (w >= 20) return w;
    }
    return 80;
}

bool os_backslash_separates() { return true; }

namespace {

constexpr const char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\quelvorlib";

}  // namespace

std::string os_event_source_key() { return std::string("HKEY_LOCAL_MACHINE\\") + kEventSourceKey; }

// The key of the source under the Application log: EventMessageFile names the
// file with the message table (REG_EXPAND_SZ, as the system's own sources
// have it), TypesSupported the kinds of event it reports.
bool os_event_source(bool install, const std::string& message_file, std::string& why) {
    LSTATUS rc;
    if (install) {
        HKEY key = nullptr;
        rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEventSourceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                             nullptr);
        if (rc == ERROR_SUCCESS) {
            const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
            rc = RegSetValueExA(key, "EventMessageFile", 0, REG_EXPAND_SZ,
                                reinterpret_cast<const BYTE*>(message_file.c_str()),
                                static_cast<DWORD>(message_file.size() + 1));
            if (rc == ERROR_SUCCESS)
                rc = RegSetValueExA(key, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                                    sizeof types);
            RegCloseKey(key);
        }
    } else {
        rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEventSourceKey);
        if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
    }
    if (rc == ERROR_SUCCESS) return true;
    why = system_reason(static_cast<DWORD>(rc));
    if (rc == ERROR_ACCESS_DENIED) why += " (the key is the machine's: run it as an administrator)";
    return false;
}

// The console, not the standard streams, with its echo turned off for the
// line: standard input may be the data.
int os_ask_password(const char* prompt, std::string& answer, std::string& why) {
    answer.clear();
    answer.reserve(1024);  // no copy left behind by growing, for the usual lengths
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) {
        why = in == INVALID_HANDLE_VALUE ? system_reason(GetLastError()) : "not a console";
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        return 1;
    }
    HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    if (out != INVALID_HANDLE_VALUE) WriteConsoleA(out, prompt, static_cast<DWORD>(strlen(prompt)), &written, nullptr);
    int result = 0;
    if (!SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT)) {
        why = system_reason(GetLastError());
        result = -1;
    }
    while (result == 0) {
        char c[64];
        DWORD got = 0;
        if (!ReadConsoleA(in, c, sizeof c, &got, nullptr)) {
            why = system_reason(GetLastError());
            result = -1;
            break;
        }
        if (got == 0) break;
        bool done = false;
        for (DWORD i = 0; i < got && !done; ++i) {
            if (c[i] == '\n') done = true;
            else if (c[i] != '\r') answer.push_back(c[i]);
        }
        SecureZeroMemory(c, sizeof c);
        if (done) break;
    }
    SetConsoleMode(in, mode);
    if (out != INVALID_HANDLE_VALUE) {
        WriteConsoleA(out, "\r\n", 2, &written, nullptr);
        CloseHandle(out);
    }
    CloseHandle(in);
    return result;
}

}  // namespace qvtool
