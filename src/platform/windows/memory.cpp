// Zeroing memory that must stay zeroed, on Windows.
#include <cstring>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

// MinGW's SecureZeroMemory is a loop of single-byte volatile stores, some
// twenty times slower than memset on the few hundred bytes of a key context
// (a short message paid more for its wipes than for its encryption). memset
// followed by an empty statement that may read the memory is kept just the
// same: the compiler cannot drop stores that something may still read.
void secure_zero(void* p, std::size_t n) {
    std::memset(p, 0, n);
    asm volatile("" : : "r"(p) : "memory");
}

}  // namespace quelvor::platform
