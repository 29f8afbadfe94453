// Path limits of Windows file names through the ANSI calls (the build puts
// this directory on the include path).
#pragma once
#include <cstddef>

namespace quelvor::platform {

inline constexpr std::size_t kPathMax = 260;
inline constexpr char kDirSeparator = '\\';

}  // namespace quelvor::platform
