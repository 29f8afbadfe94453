// Path limits of POSIX systems (the build puts this directory on the include path).
#pragma once
#include <cstddef>

namespace quelvor::platform {

inline constexpr std::size_t kPathMax = 4096;
inline constexpr char kDirSeparator = '/';

}  // namespace quelvor::platform
