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
#include <cstdio>
#include <string>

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

// Binary standard streams: the data the tool reads and writes are bytes, and
// its text output has the same LF line ends as on other platforms.
void os_prepare_stdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void os_remove_if_interrupted(const char*) {}

int os_open_input(const char* name, std::string& why) {
    if (is_directory(name)) {
        why = reason(EISDIR);
        return -1;
    }
    const int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) why = reason(errno);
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

int os_create_new(const char* name, bool& exists, std::string& why) {
    const int fd =
        _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) why = reason(errno);
    return fd;
}

// Windows keeps no Unix permissions to carry over; an open file cannot be
// renamed, so it is closed first.
bool os_replace(int fd, const std::string& from, const std::string& to, std::string& why) {
    if (os_close(fd, why) != 0) return false;
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    why = system_reason(GetLastError());
    return false;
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
