// What the Windows forms of the platform layer share among themselves.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <vector>

namespace quelvor::platform {

// The module handle the loader passed at process attach; for a library linked
// into a program, the module that holds this code.
void module_keep(HMODULE module);
HMODULE module_handle();

// The user that the calling thread acts for, from its token (or the process's
// when the thread impersonates no one), as a SID in `out`.
bool current_user_sid(std::vector<std::uint8_t>& out);

// The four notifications of the entry point (and of the program's thread-local
// callbacks, in a static link); TRUE for success.
BOOL entry_notify(HMODULE module, DWORD reason);

// The load steps unless they have run; a failed load ends the process. Behind
// library_attach_once, which thread_block_get calls when no load step has run
// yet: in a program that links the library statically (the DLL has always had
// its process attach by then).
void attach_once_or_exit();

}  // namespace quelvor::platform
