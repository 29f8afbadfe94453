# quelvorlib.dll exports exactly the functions of the public header, by name.
find_program(QUELVOR_OBJDUMP NAMES ${QUELVOR_TOOL_PREFIX}objdump REQUIRED)
add_test(NAME abi.exports
  COMMAND ${CMAKE_COMMAND}
    -DOBJDUMP=${QUELVOR_OBJDUMP} -DLIB=$<TARGET_FILE:quelvor> -DHEADER=${PROJECT_SOURCE_DIR}/include/quelvor.h
    -DEXPORTS_MODULE=${PROJECT_SOURCE_DIR}/cmake/exports.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/windows/check_exports.cmake)
set_tests_properties(abi.exports PROPERTIES LABELS abi)
