// The library's own file and the executable's directory.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

char g_module_path[kPathMax];
bool g_module_known = false;

}  // namespace

const char* module_path() {
    if (!g_module_known) {
        Dl_info info{};
        // Any address inside the library names the file it was loaded from.
        if (dladdr(reinterpret_cast<void*>(&module_path), &info) && info.dli_fname &&
            std::strlen(info.dli_fname) < sizeof g_module_path) {
            std::strcpy(g_module_path, info.dli_fname);
        }
        g_module_known = true;
    }
    return g_module_path;
}

bool executable_dir(char* out, std::size_t n) {
    char path[kPathMax];
    const ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
    if (len <= 0 || static_cast<std::size_t>(len) >= sizeof path - 1) return false;
    path[len] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash) return false;
    slash[1] = '\0';  // keep the separator
    const std::size_t keep = static_cast<std::size_t>(slash + 1 - path);
    if (keep + 1 > n) return false;
    std::memcpy(out, path, keep + 1);
    return true;
}

}  // namespace quelvor::platform
