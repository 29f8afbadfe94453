// The library's own file and the executable's directory, from
// GetModuleFileNameA (paths in the ANSI code page, at most 260 characters).
#include <cstring>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

namespace {

HMODULE g_module = nullptr;
char g_module_path[kPathMax];
bool g_module_known = false;

// The full path of a module; false when the call fails or the path does not
// fit (GetModuleFileNameA cuts it then).
bool module_file(HMODULE module, char* out) {
    const DWORD n = GetModuleFileNameA(module, out, static_cast<DWORD>(kPathMax));
    if (n == 0 || n >= kPathMax) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

void module_keep(HMODULE module) { g_module = module; }

HMODULE module_handle() {
    if (!g_module) {
        // Linked into a program: the module that holds this code.
        HMODULE self = nullptr;
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCSTR>(&module_handle), &self))
            g_module = self;
    }
    return g_module;
}

const char* module_path() {
    if (!g_module_known) {
        if (HMODULE m = module_handle()) module_file(m, g_module_path);
        g_module_known = true;
    }
    return g_module_path;
}

bool executable_dir(char* out, std::size_t n) {
    char path[kPathMax];
    if (!module_file(nullptr, path)) return false;
    char* sep = std::strrchr(path, '\\');
    if (!sep) return false;
    sep[1] = '\0';  // keep the backslash
    const std::size_t keep = static_cast<std::size_t>(sep + 1 - path);
    if (keep + 1 > n) return false;
    std::memcpy(out, path, keep + 1);
    return true;
}

}  // namespace quelvor::platform
