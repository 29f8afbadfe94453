# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64),
# the POSIX threads flavour so that std::thread and std::mutex exist.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUELVOR_TOOL_PREFIX x86_64-w64-mingw32-)
set(CMAKE_C_COMPILER ${QUELVOR_TOOL_PREFIX}gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELVOR_TOOL_PREFIX}g++-posix)
set(CMAKE_RC_COMPILER ${QUELVOR_TOOL_PREFIX}windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
