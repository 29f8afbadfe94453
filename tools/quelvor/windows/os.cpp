// The tool's operating-system layer on Windows, through the C runtime's
// descriptors (binary mode everywhere) and the file identity of the system.
#include "os.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>

namespace qvtool {

namespace {

unsigned chunk(std::size_t n) { return static_cast<unsigned>(n < INT_MAX ? n : INT_MAX); }

}  // namespace

// Binary standard streams: the data the tool reads and writes are bytes, and
// its text output has the same LF line ends as on other platforms.
void os_prepare_stdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// The runtime refuses to open a directory.
int os_open_input(const char* name) { return _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

int os_open_output(const char* name) {
    return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

std::uint64_t os_regular_size(int fd) {
    struct _stat64 st {};
    if (_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG && st.st_size > 0)
        return static_cast<std::uint64_t>(st.st_size);
    return 0;
}

std::int64_t os_read(int fd, void* data, std::size_t n) { return _read(fd, data, chunk(n)); }

std::int64_t os_write(int fd, const void* data, std::size_t n) { return _write(fd, data, chunk(n)); }

int os_close(int fd) { return _close(fd); }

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

}  // namespace qvtool
