// Thread-local storage and the library lock on Windows: one TLS index for the
// calling thread's block, one critical section. The entry point delivers the
// end of each thread (thread detach), so the TLS index needs no destructor.
#include <atomic>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

namespace {

std::atomic<DWORD> g_index{TLS_OUT_OF_INDEXES};
CRITICAL_SECTION g_lock;
INIT_ONCE g_lock_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK make_lock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&g_lock);
    return TRUE;
}

// The lock exists from its first use on, even before the load steps (a
// program that links the library statically may reach it first).
void ensure_lock() { InitOnceExecuteOnce(&g_lock_once, make_lock, nullptr, nullptr); }

}  // namespace

bool tls_create(void (*/*on_thread_exit*/)(void*)) {
    if (g_index != TLS_OUT_OF_INDEXES) return true;
    const DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) return false;
    g_index = index;
    return true;
}

void tls_delete() {
    const DWORD index = g_index.exchange(TLS_OUT_OF_INDEXES);
    if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
}

bool tls_ready() { return g_index != TLS_OUT_OF_INDEXES; }

// Process detach comes after every other thread has ended (at exit) or left
// the library (an unload by FreeLibrary), so the blocks still registered can
// be freed there.
bool threads_outlive_unload() { return false; }

void* tls_get() {
    const DWORD index = g_index;
    if (index == TLS_OUT_OF_INDEXES) return nullptr;
    // TlsGetValue clears the thread's last error on success; the caller's stays.
    const DWORD saved = GetLastError();
    void* value = TlsGetValue(index);
    SetLastError(saved);
    return value;
}

void tls_set(void* value) {
    const DWORD index = g_index;
    if (index != TLS_OUT_OF_INDEXES) TlsSetValue(index, value);
}

void lock_create() { ensure_lock(); }

// The last unload step, when no other thread can take the lock any more.
void lock_delete() {
    ensure_lock();
    DeleteCriticalSection(&g_lock);
    g_lock_once = INIT_ONCE_STATIC_INIT;
}

void lock_acquire() {
    ensure_lock();
    EnterCriticalSection(&g_lock);
}
void lock_release() { LeaveCriticalSection(&g_lock); }

}  // namespace quelvor::platform
