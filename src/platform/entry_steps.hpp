// The steps that the system's entry points run: the ELF constructor and
// destructor, DllMain, the thread-local callback of a static link. The system
// enters the library here, so these calls run upward: the load and unload are
// defined in src/frame, a thread's block and its end in src/local. Only the
// declarations live in this layer, so that no include runs upward with them.
#pragma once

namespace quelvor {

struct ThreadBlock;

// Library load and unload, and the end of a thread.
bool library_attach();
void library_detach();
// library_attach unless it has run; a failure ends the process with status 1.
void library_attach_once();
void thread_detach(void* block);
// Frees the block behind a thread-local value (wiped first), unless process
// detach has already released it.
void thread_block_release(void* tls_value);

// The calling thread's block, made (zero-filled, registered, entropy stirred)
// at the thread's first call that needs one.
ThreadBlock& thread_block_get();

}  // namespace quelvor
