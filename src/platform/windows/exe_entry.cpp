// The entry of the library linked statically into a program (built into the
// static library only). A program has no DllMain; its thread-local callbacks
// get the same notifications. The load steps run at the first call that
// needs them (library_attach_once), as for a thread that was running before a
// DLL was loaded; the end of every thread and of the process come here.
#include "platform/entry_steps.hpp"
#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

// Named by thread_block_get, so that a static link always takes this file and
// with it the callback below.
void quelvor::library_attach_once() { platform::attach_once_or_exit(); }

namespace {

void NTAPI on_tls_notification(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
    if (!quelvor::platform::tls_ready()) return;
    if (reason == DLL_THREAD_DETACH || reason == DLL_PROCESS_DETACH)
        quelvor::platform::entry_notify(nullptr, reason);
}

// The runtime's start-up code lists every pointer placed in the .CRT$XL*
// sections as a thread-local callback of the program.
[[gnu::section(".CRT$XLQ"), gnu::used]] const PIMAGE_TLS_CALLBACK tls_callback = on_tls_notification;

}  // namespace
