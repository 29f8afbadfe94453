# The shared library exports exactly the functions of the public header, each
# under the library's version node, and nothing else.
find_program(QUELVOR_NM NAMES nm REQUIRED)
add_test(NAME abi.exports
  COMMAND ${CMAKE_COMMAND}
    -DNM=${QUELVOR_NM} -DLIB=$<TARGET_FILE:quelvor> -DHEADER=${PROJECT_SOURCE_DIR}/include/quelvor.h
    -DEXPORTS_MODULE=${PROJECT_SOURCE_DIR}/cmake/exports.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_exports.cmake)
set_tests_properties(abi.exports PROPERTIES LABELS abi)

# The public header is valid C99 on its own.
add_library(quelvor_header_c99 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/abi/header_c99.c)
target_include_directories(quelvor_header_c99 PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(quelvor_header_c99 PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(quelvor_header_c99 PRIVATE -pedantic-errors)
