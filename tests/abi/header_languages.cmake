# abi.header.<compiler>.<standard>: the header compiles as C89, C99 and C11 and
# as C++11, C++17 and C++20, pedantic and with every warning an error, under
# the build's compilers and under clang (for the MSVC ABI in the Windows build,
# as Visual C++ users compile it).
set(qv_probe ${CMAKE_CURRENT_SOURCE_DIR}/abi/header_probe.c)
set(qv_flags -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I${PROJECT_SOURCE_DIR}/include)
set(qv_compilers "cc|${CMAKE_C_COMPILER}|${CMAKE_CXX_COMPILER}|")
find_program(QUELVOR_CLANG NAMES clang clang-16 clang-15 clang-14)
if(QUELVOR_CLANG)
  if(WIN32)
    list(APPEND qv_compilers "clang-msvc|${QUELVOR_CLANG}|${QUELVOR_CLANG}|--target=x86_64-pc-windows-msvc,-ffreestanding")
  else()
    list(APPEND qv_compilers "clang|${QUELVOR_CLANG}|${QUELVOR_CLANG}|")
  endif()
endif()
foreach(qv_entry ${qv_compilers})
  string(REPLACE "|" ";" qv_entry "${qv_entry}")
  list(GET qv_entry 0 qv_name)
  list(GET qv_entry 1 qv_cc)
  list(GET qv_entry 2 qv_cxx)
  list(SUBLIST qv_entry 3 -1 qv_extra)
  string(REPLACE "," ";" qv_extra "${qv_extra}")
  foreach(qv_std c89 c99 c11)
    add_test(NAME abi.header.${qv_name}.${qv_std}
      COMMAND ${qv_cc} ${qv_extra} -std=${qv_std} ${qv_flags} -x c ${qv_probe})
  endforeach()
  foreach(qv_std c++11 c++17 c++20)
    add_test(NAME abi.header.${qv_name}.${qv_std}
      COMMAND ${qv_cxx} ${qv_extra} -std=${qv_std} ${qv_flags} -x c++ ${qv_probe})
  endforeach()
endforeach()
get_property(qv_tests DIRECTORY PROPERTY TESTS)
list(FILTER qv_tests INCLUDE REGEX "^abi\\.header\\.")
set_tests_properties(${qv_tests} PROPERTIES LABELS abi)
