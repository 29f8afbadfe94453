// The calling thread's ThreadBlock and its last error.
#include "local/thread_block.hpp"

#include <cstdlib>

#include "err/errors.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"

namespace quelvor {

namespace {

ThreadBlock* block_create() {
    // A block the heap cannot give is the exhausted heap of safe_alloc: report
    // it and end the process rather than share one block between threads.
    auto* block = static_cast<ThreadBlock*>(std::calloc(1, sizeof(ThreadBlock)));
    if (!block) fatal_exit("malloc failed to allocate memory.", kEventMemory);
    platform::tls_set(block);
    registry_add(block);
    entropy_stir(0);
    return block;
}

}  // namespace

ThreadBlock& thread_block_get() {
    if (auto* block = static_cast<ThreadBlock*>(platform::tls_get())) return *block;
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

}  // namespace quelvor
