// The DLL's entry point (built into quelvorlib.dll only). The loader calls it
// under its lock; of the library's own locks only the library lock is taken.
// Nothing here may wait on another thread: the generator health check of the
// load steps and each thread's attach draw on the fast entropy stir only
// (clocks and memory status). The window sweep of the full stir, which asks
// other threads' windows for their text, and the names and system random
// bytes of an instantiation never run under the loader lock.
#include "platform/entry_steps.hpp"
#include "platform/windows/win.hpp"

void quelvor::library_attach_once() { platform::attach_once_or_exit(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return quelvor::platform::entry_notify(instance, reason);
}
