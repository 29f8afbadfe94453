// The notifications of a Windows module: process attach runs the load steps,
// thread attach gives the new thread its block, thread detach frees it, and
// process detach runs the unload steps. A load that must be refused answers
// FALSE; the runtime's entry glue then delivers process detach, which
// releases what the attach had made.
#include <cstdlib>
#include <mutex>

#include "platform/entry_steps.hpp"
#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

void attach_once_or_exit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!tls_ready() && !library_attach()) std::exit(1);
    });
}

BOOL entry_notify(HMODULE module, DWORD reason) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            module_keep(module);
            return library_attach() ? TRUE : FALSE;
        case DLL_THREAD_ATTACH:
            // A zero-filled block, registered, with the fast entropy stir.
            if (tls_ready()) (void)thread_block_get();
            return TRUE;
        case DLL_THREAD_DETACH:
            if (void* value = tls_get()) {
                tls_set(nullptr);
                thread_detach(value);
            }
            return TRUE;
        case DLL_PROCESS_DETACH:
            library_detach();
            return TRUE;
        default:
            return TRUE;
    }
}

}  // namespace quelvor::platform
