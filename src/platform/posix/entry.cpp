// The entry point on ELF systems: the loader runs the constructor when the
// library is loaded (or, linked statically, when the program starts) and the
// destructor when it is unloaded or the process exits. A thread's end reaches
// the library through the destructor of the thread-local key.
#include <cstdlib>
#include <mutex>

#include "platform/entry_steps.hpp"
#include "platform/platform.hpp"

namespace quelvor {

// thread_block_get calls this when no load step has run yet. Naming it there
// also keeps a static link from dropping this file, and so the constructor
// and destructor.
void library_attach_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A failed load cannot be refused from an ELF constructor as a DLL
        // would; the library reports (where the step calls for it) and ends
        // the process.
        if (!platform::tls_ready() && !library_attach()) std::exit(1);
    });
}

namespace {

[[gnu::constructor]] void on_load() { library_attach_once(); }

[[gnu::destructor]] void on_unload() { library_detach(); }

}  // namespace

}  // namespace quelvor
