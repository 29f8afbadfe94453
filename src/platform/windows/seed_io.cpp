// Low-level files with byte-range locks for the seed files, through the C
// runtime's descriptors and the system's locks on their handles. A lock
// belongs to the handle it was taken on, so it keeps out other threads of this
// process (through their own descriptors) as well as other processes.
#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"
// After windows.h, whose types it uses.
#include <aclapi.h>

namespace quelvor::platform {

namespace {

unsigned chunk(std::size_t n) { return static_cast<unsigned>(n < INT_MAX ? n : INT_MAX); }

HANDLE os_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A security descriptor that grants the calling user alone full access: one
// entry, protected from the entries the directory would pass on.
struct OwnerOnly {
    std::vector<std::uint8_t> sid, acl;
    SECURITY_DESCRIPTOR sd;
    SECURITY_ATTRIBUTES sa;

    bool make() {
        if (!current_user_sid(sid)) return false;
        acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid.size());
        auto* list = reinterpret_cast<PACL>(acl.data());
        if (!InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) ||
            !AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, sid.data()) ||
            !InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&sd, TRUE, list, FALSE) ||
            !SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return false;
        sa = {sizeof sa, &sd, FALSE};  // and not inherited by child processes
        return true;
    }
};

}  // namespace

bool current_user_sid(std::vector<std::uint8_t>& out) {
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> info(size);
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, info.data(), size, &size);
    CloseHandle(token);
    if (!ok) return false;
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
    out.resize(GetLengthSid(sid));
    return CopySid(static_cast<DWORD>(out.size()), out.data(), sid) != 0;
}

namespace {

// Wine keeps no access lists of files: it turns a new list into Unix
// permissions, and the owner's alone comes out as 0775 there, more open than
// most files were before. Under Wine an existing file keeps what it has.
bool lists_are_kept() {
    static const bool kept = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr;
    return kept;
}

bool owned_by(HANDLE h, std::vector<std::uint8_t>& sid) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) !=
        ERROR_SUCCESS)
        return false;
    const bool same = owner != nullptr && EqualSid(owner, sid.data());
    LocalFree(sd);
    return same;
}

// A seed file is a regular file of its own name: the handle is opened on the
// name itself (a symbolic link or other reparse point is not followed, and is
// refused), and a device, pipe or directory is refused too. A file made here
// gets the owner-only list at once; the handle carries the right to change
// the list of an existing one where the caller has it (fd_owner_only).
int open_seed(const char* name, DWORD disposition, bool* created) {
    OwnerOnly security;
    if (!security.make()) return -1;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    DWORD access = GENERIC_READ | GENERIC_WRITE | WRITE_DAC;
    HANDLE h = CreateFileA(name, access, share, &security.sa, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        access = GENERIC_READ | GENERIC_WRITE;
        h = CreateFileA(name, access, share, &security.sa, disposition, flags, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) return -1;
    const bool existed = disposition == OPEN_EXISTING || GetLastError() == ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(h);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return -1;
    }
    if (created) *created = !existed;
    return fd;
}

}  // namespace

int fd_open_rw(const char* name) { return open_seed(name, OPEN_EXISTING, nullptr); }

// Generator output: a file made here is its creator's alone, as a mode of 0600
// makes it elsewhere, and not read-only.
int fd_create_rw(const char* name, bool* created) { return open_seed(name, OPEN_ALWAYS, created); }

// An existing file gets the list when it is the caller's own (another's file
// would be taken from its owner) and the handle may change it.
void fd_owner_only(int fd) {
    const HANDLE h = os_handle(fd);
    OwnerOnly security;
    if (h == INVALID_HANDLE_VALUE || !lists_are_kept() || !security.make() || !owned_by(h, security.sid)) return;
    (void)SetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, reinterpret_cast<PACL>(security.acl.data()), nullptr);
}

LockAttempt fd_try_lock(int fd, std::uint32_t n) {
    const HANDLE h = os_handle(fd);
    if (h == INVALID_HANDLE_VALUE) return LockAttempt::failed;
    OVERLAPPED from_start{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, n, 0, &from_start))
        return LockAttempt::taken;
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockAttempt::busy : LockAttempt::failed;
}

void fd_unlock(int fd, std::uint32_t n) {
    const HANDLE h = os_handle(fd);
    OVERLAPPED from_start{};
    if (h != INVALID_HANDLE_VALUE) UnlockFileEx(h, 0, n, 0, &from_start);
}

bool fd_set_size(int fd, std::uint64_t n) { return _chsize_s(fd, static_cast<long long>(n)) == 0; }

bool fd_rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

std::int64_t fd_read(int fd, void* out, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < n) {
        const int got = _read(fd, p + done, chunk(n - done));
        if (got < 0) return done ? static_cast<std::int64_t>(done) : -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t fd_write(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < n) {
        const int put = _write(fd, p + done, chunk(n - done));
        if (put <= 0) return done ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
}

void fd_close(int fd) {
    if (fd >= 0) _close(fd);
}

void sleep_ms(std::uint32_t ms) { Sleep(ms); }

}  // namespace quelvor::platform
