// Zeroing memory that must stay zeroed, on POSIX systems.
#include <string.h>

#include "platform/platform.hpp"

namespace quelvor::platform {

void secure_zero(void* p, std::size_t n) { explicit_bzero(p, n); }

}  // namespace quelvor::platform
