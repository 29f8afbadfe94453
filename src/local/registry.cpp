// The block registry: every live ThreadBlock, so that unloading the library
// frees the blocks of threads that are still running.
#include <cstdlib>

#include "err/memory.hpp"
#include "local/thread_block.hpp"
#include "platform/platform.hpp"

namespace quelvor {

namespace {

ThreadBlock* g_blocks[kRegistrySize];
int g_highest_index = 0;

}  // namespace

bool registry_add(ThreadBlock* block) {
    platform::LockGuard lock;
    for (int i = 0; i < kRegistrySize; ++i) {
        if (!g_blocks[i]) {
            g_blocks[i] = block;
            if (i > g_highest_index) g_highest_index = i;
            return true;
        }
    }
    // Full: the block still works and is freed at its own thread's end.
    return false;
}

bool registry_remove(ThreadBlock* block) {
    platform::LockGuard lock;
    for (int i = 0; i <= g_highest_index; ++i) {
        if (g_blocks[i] == block) {
            g_blocks[i] = nullptr;
            return true;
        }
    }
    return false;
}

void registry_release_all() {
    platform::LockGuard lock;
    for (int i = 0; i <= g_highest_index; ++i) {
        if (g_blocks[i]) {
            wipe_bytes(g_blocks[i], sizeof(ThreadBlock));
            std::free(g_blocks[i]);
            g_blocks[i] = nullptr;
        }
    }
}

int registry_count() {
    platform::LockGuard lock;
    int n = 0;
    for (int i = 0; i <= g_highest_index; ++i) n += g_blocks[i] != nullptr;
    return n;
}

}  // namespace quelvor
