// Load and unload of the library, and the end of a calling thread. The
// platform's entry point (src/platform/*/entry.cpp) calls these when the
// library is loaded and unloaded and when a thread that used it ends.
#include "cipher/aes.hpp"
#include "cipher/rijndael.hpp"
#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"
#include "err/memory.hpp"
#include "frame/selftest.hpp"
#include "gcm/ghash.hpp"
#include "local/thread_block.hpp"
#include "platform/cpu.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"

namespace quelvor {

void thread_detach(void* tls_value) {
    // Releasing the block uninstantiates the thread's generator first.
    thread_block_release(tls_value);
}

bool library_attach() {
    platform::lock_create();
    platform::clock_mark_load();
    (void)platform::module_path();
    if (!platform::tls_create(&thread_detach)) return false;
    // Probe the processor (and read QUELVOR_CPU) once, then choose the fastest
    // variant of each core, before anything (the self-tests among them)
    // computes with it.
    (void)cpu_features();
    sha1_impl_select_best();
    sha256_impl_select_best();
    sha512_impl_select_best();
    aes_impl_select_best();
    ghash_impl_select_best();
    rijndael_impl_select_best();
    // The code image, the known answers, the generator: the first failure is
    // reported and refuses the load.
    if (!load_time_self_tests()) return false;
    (void)thread_block_get();  // the loading thread's attach steps
    return true;
}

void library_detach() {
    if (void* value = platform::tls_get()) {
        platform::tls_set(nullptr);
        thread_block_release(value);
    }
    entropy_clear();
    // Delete the thread-local slot first, so that no thread-exit destructor
    // can reach a block freed here, or code unloaded later.
    platform::tls_delete();
    // The blocks of threads that are still alive are freed only where no such
    // thread can still be inside the library.
    if (!platform::threads_outlive_unload()) registry_release_all();
    platform::lock_delete();
}

}  // namespace quelvor
