// Files on Windows through the C runtime: buffered files shared with other
// readers and writers, descriptors for files overwritten in place, commit to
// disk, delete, identity. Names are in the ANSI code page.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

// The runtime refuses to open a directory.
std::FILE* input_open(const char* name) { return _fsopen(name, "rb", _SH_DENYNO); }

std::FILE* output_open(const char* name) { return _fsopen(name, "wb", _SH_DENYNO); }

int rewrite_open(const char* name) { return _open(name, _O_RDWR | _O_BINARY | _O_NOINHERIT); }

bool rewrite_size(int fd, std::int64_t* size) {
    struct _stat64 st{};
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
    *size = static_cast<std::int64_t>(st.st_size);
    return true;
}

bool rewrite_rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

std::int64_t rewrite_write(int fd, const std::uint8_t* data, std::size_t n) {
    return _write(fd, data, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}

std::int64_t rewrite_read(int fd, std::uint8_t* data, std::size_t n) {
    return _read(fd, data, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}

void rewrite_close(int fd) { _close(fd); }

bool file_commit(int fd) { return _commit(fd) == 0; }

bool file_remove(const char* name) { return name && (std::remove(name) == 0 || errno == ENOENT); }

// One file is one volume serial number and one file index, whatever names
// lead to it.
bool same_file(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    BY_HANDLE_FILE_INFORMATION info[2];
    const char* names[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        // No access is needed to read the identity; sharing everything keeps
        // it from failing on a file that is open elsewhere.
        HANDLE h = CreateFileA(names[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const BOOL ok = GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
        if (!ok) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace quelvor::platform
