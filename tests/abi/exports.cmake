# The shared library exports exactly the functions of the public header, each
# under the library's version node, and nothing else.
find_program(QUELVOR_NM NAMES nm REQUIRED)
add_test(NAME abi.exports
  COMMAND ${CMAKE_COMMAND}
    -DNM=${QUELVOR_NM} -DLIB=$<TARGET_FILE:quelvor> -DHEADER=${PROJECT_SOURCE_DIR}/include/quelvor.h
    -DEXPORTS_MODULE=${PROJECT_SOURCE_DIR}/cmake/exports.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_exports.cmake)
set_tests_properties(abi.exports PROPERTIES LABELS abi)
