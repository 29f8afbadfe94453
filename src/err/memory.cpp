// safe_alloc, safe_free, wipe_bytes, ct_equal, ct_public.
#include "err/memory.hpp"

#include <cstdlib>
#include <cstring>

#include "err/errors.hpp"
#include "platform/platform.hpp"

// QUELVOR_MEMCHECK_REQUESTS comes from the build where valgrind's header is
// found, so that installing it later rebuilds this file.
#ifdef QUELVOR_MEMCHECK_REQUESTS
#include <valgrind/memcheck.h>
#endif

namespace quelvor {

void* safe_alloc(std::uint64_t n) {
    if (n > kMaxAlloc) fatal_exit("malloc request is too big.", kEventMemory);
    if (n == 0) n = 1;
    void* p = std::malloc(static_cast<std::size_t>(n));
    if (!p) fatal_exit("malloc failed to allocate memory.", kEventMemory);
    return p;
}

void safe_free(void* p) { std::free(p); }

void* wipe_bytes(void* p, std::size_t n) {
    if (n == 0) return p;
    // A store the optimiser must keep even when the memory is released right
    // afterwards.
    platform::secure_zero(p, n);
    return p;
}

bool ct_equal(const void* a, const void* b, std::size_t n) {
    const volatile std::uint8_t* x = static_cast<const volatile std::uint8_t*>(a);
    const volatile std::uint8_t* y = static_cast<const volatile std::uint8_t*>(b);
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff |= static_cast<std::uint8_t>(x[i] ^ y[i]);
    volatile bool equal = diff == 0;
    ct_public(const_cast<bool*>(&equal), sizeof equal);
    return equal;
}

void ct_public(const void* p, std::size_t n) {
#ifdef QUELVOR_MEMCHECK_REQUESTS
    (void)VALGRIND_MAKE_MEM_DEFINED(p, n);
#else
    (void)p;
    (void)n;
#endif
}

}  // namespace quelvor
