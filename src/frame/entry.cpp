// Load and unload of the library, and the end of a calling thread.
//
// The loader runs library_attach from an ELF constructor and library_detach
// from the destructor. A thread's block is made at its first call that needs
// one; the thread-local slot's destructor runs the thread-detach steps.
#include <cstdlib>
#include <mutex>

#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"
#include "err/errors.hpp"
#include "err/memory.hpp"
#include "local/thread_block.hpp"
#include "platform/platform.hpp"

namespace quelvor {

namespace {

void block_free(ThreadBlock* block) {
    // Contexts and the generator state are secrets: wipe the whole block.
    wipe_bytes(block, sizeof(ThreadBlock));
    std::free(block);
}

}  // namespace

void thread_detach(void* p) {
    auto* block = static_cast<ThreadBlock*>(p);
    if (!block) return;
    // The generator is uninstantiated here once it exists.
    registry_remove(block);
    block_free(block);
}

bool library_attach() {
    platform::clock_mark_load();
    (void)platform::module_path();
    if (!platform::tls_create(&thread_detach)) return false;
    // Choose the fastest variant of each core once, before anything (the
    // self-tests among them) computes with it.
    sha1_impl_select_best();
    sha256_impl_select_best();
    sha512_impl_select_best();
    // The power-up self-tests run here once they exist.
    (void)thread_block_get();  // the loading thread's attach steps
    return true;
}

void library_detach() {
    // The shared entropy accumulator is zeroed here once it exists.
    if (auto* block = static_cast<ThreadBlock*>(platform::tls_get())) {
        platform::tls_set(nullptr);
        registry_remove(block);
        block_free(block);
    }
    // Delete the thread-local slot before freeing the other blocks, so that no
    // thread-exit destructor can reach a block freed here (or code unloaded later).
    platform::tls_delete();
    registry_release_all();
}

void library_attach_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!platform::tls_ready() && !library_attach()) std::exit(1);
    });
}

namespace {

// A failed load cannot be refused from an ELF constructor as a DLL would;
// the library reports (where the step calls for it) and ends the process.
[[gnu::constructor]] void on_load() { library_attach_once(); }

[[gnu::destructor]] void on_unload() { library_detach(); }

}  // namespace

}  // namespace quelvor
