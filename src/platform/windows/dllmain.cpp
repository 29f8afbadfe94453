// The DLL's entry point (built into quelvorlib.dll only). The loader calls it
// under its lock; of the library's own locks only the library lock is taken.
#include "local/thread_block.hpp"
#include "platform/windows/win.hpp"

void quelvor::library_attach_once() { platform::attach_once_or_exit(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return quelvor::platform::entry_notify(instance, reason);
}
