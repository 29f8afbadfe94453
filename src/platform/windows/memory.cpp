// Zeroing memory that must stay zeroed, on Windows.
#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

void secure_zero(void* p, std::size_t n) { SecureZeroMemory(p, n); }

}  // namespace quelvor::platform
