// Options for the fatal report, from the registry key
// HKEY_LOCAL_MACHINE\Software\Harnoth\Quelvor\Options (read access), read at
// every report: NoMessageBox and NoErrorLog as 32-bit numbers, ErrorLogDir as
// text of at most 260 bytes with its NUL (REG_SZ, or REG_EXPAND_SZ expanded).
#include <cstring>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

namespace {

constexpr const char kOptionsKey[] = "Software\\Harnoth\\Quelvor\\Options";

// A REG_DWORD value; 0 when it is missing or of another type or size.
std::uint32_t read_number(HKEY key, const char* name) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

// The text value ErrorLogDir into opt: REG_SZ as it stands, REG_EXPAND_SZ
// (the type Windows tools write for "%ProgramData%\Quelvor Logs") with its
// environment variables expanded. A text that does not fit the 260-byte
// buffer with its NUL, before or after the expansion, is refused (the log
// goes nowhere), not cut into another directory; a missing value or one of
// another type is the default, empty.
void read_dir(HKEY key, Options* opt) {
    char buf[kPathMax + 1] = {};
    DWORD type = 0, size = static_cast<DWORD>(kPathMax);
    const LSTATUS rc = RegQueryValueExA(key, "ErrorLogDir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
    if (rc == ERROR_MORE_DATA && text) {
        opt->error_log_dir_invalid = true;
        return;
    }
    if (rc != ERROR_SUCCESS || !text) return;
    // The stored text need not end with a NUL; without one it must leave room.
    const std::size_t len = strnlen(buf, size);
    if (len >= kPathMax) {
        opt->error_log_dir_invalid = true;
        return;
    }
    if (type == REG_EXPAND_SZ) {
        buf[len] = '\0';
        // The count includes the NUL; 0 is a failure, more than the buffer a
        // text that does not fit.
        const DWORD need = ExpandEnvironmentStringsA(buf, opt->error_log_dir, static_cast<DWORD>(kPathMax));
        if (need == 0 || need > kPathMax) {
            opt->error_log_dir[0] = '\0';
            opt->error_log_dir_invalid = true;
        }
        return;
    }
    std::memcpy(opt->error_log_dir, buf, len);
    opt->error_log_dir[len] = '\0';
}

}  // namespace

Options options_read() {
    Options opt;
    opt.no_message_box = 0;
    opt.no_error_log = 0;
    opt.error_log_dir[0] = '\0';
    opt.error_log_dir_invalid = false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return opt;
    opt.no_message_box = read_number(key, "NoMessageBox");
    opt.no_error_log = read_number(key, "NoErrorLog");
    read_dir(key, &opt);
    RegCloseKey(key);
    return opt;
}

}  // namespace quelvor::platform
