// The calling thread's ThreadBlock and its last error.
#include "local/thread_block.hpp"

#include <cstdint>
#include <cstdlib>

#include "err/errors.hpp"
#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"
#include "rng/generator.hpp"

namespace quelvor {

namespace {

// The thread-local value is the block's address, with the low bit set when the
// registry was full: such a block is the thread's alone to free.
constexpr std::uintptr_t kUnregistered = 1;

ThreadBlock* untag(void* value) {
    return reinterpret_cast<ThreadBlock*>(reinterpret_cast<std::uintptr_t>(value) & ~kUnregistered);
}

ThreadBlock* block_create() {
    // A block the heap cannot give is the exhausted heap of safe_alloc: report
    // it and end the process rather than share one block between threads.
    auto* block = static_cast<ThreadBlock*>(std::calloc(1, sizeof(ThreadBlock)));
    if (!block) fatal_exit("malloc failed to allocate memory.", kEventMemory);
    const bool registered = registry_add(block);
    platform::tls_set(registered ? static_cast<void*>(block)
                                 : reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(block) | kUnregistered));
    entropy_stir(0);
    return block;
}

}  // namespace

void thread_block_release(void* tls_value) {
    if (!tls_value) return;
    ThreadBlock* block = untag(tls_value);
    const bool unregistered = (reinterpret_cast<std::uintptr_t>(tls_value) & kUnregistered) != 0;
    // Removing it from the registry and deciding to free it is one step under
    // the lock: a block that process detach released is not freed again.
    if (!unregistered && !registry_remove(block)) return;
    (void)rng_uninstantiate(block->generator);
    // Contexts and the generator state are secrets: wipe the whole block.
    wipe_bytes(block, sizeof(ThreadBlock));
    std::free(block);
}

ThreadBlock& thread_block_get() {
    if (void* value = platform::tls_get()) return *untag(value);
    // Normally the load has attached the library already. Naming library_attach
    // here also keeps a static link from dropping the load and unload steps.
    if (!platform::tls_ready()) library_attach_once();
    return *block_create();
}

void error_reset() { thread_block_get().last_error = 0; }

std::int32_t error_record(std::int32_t value) {
    ThreadBlock& b = thread_block_get();
    if (b.last_error == 0 && value != 0)
        b.last_error = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return value;
}

std::uint32_t error_get() { return thread_block_get().last_error; }

// The generator core reaches the calling thread's generator through this.
GeneratorState& rng_thread_state() { return thread_block_get().generator; }

}  // namespace quelvor
