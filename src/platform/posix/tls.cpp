// Thread-local storage and the library lock on POSIX threads.
#include <pthread.h>

#include <atomic>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

pthread_key_t g_key;
std::atomic<bool> g_key_valid{false};
// Held only for a few hash updates at a time: a thread that finds it taken
// spins a little before it sleeps in the kernel.
pthread_mutex_t g_lock = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;

}  // namespace

bool tls_create(void (*on_thread_exit)(void*)) {
    if (g_key_valid) return true;
    if (pthread_key_create(&g_key, on_thread_exit) != 0) return false;
    g_key_valid = true;
    return true;
}

void tls_delete() {
    if (!g_key_valid) return;
    g_key_valid = false;
    pthread_key_delete(g_key);
}

bool tls_ready() { return g_key_valid; }

bool threads_outlive_unload() { return true; }

void* tls_get() { return g_key_valid ? pthread_getspecific(g_key) : nullptr; }

void tls_set(void* value) {
    if (g_key_valid) pthread_setspecific(g_key, value);
}

// The mutex is initialised statically and never destroyed: at exit() other
// threads may still be about to take it.
void lock_create() {}
void lock_delete() {}

void lock_acquire() { pthread_mutex_lock(&g_lock); }
void lock_release() { pthread_mutex_unlock(&g_lock); }

}  // namespace quelvor::platform
