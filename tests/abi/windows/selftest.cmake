# The self-test and information tests of both builds (abi/selftest.cmake), and
# one only a Windows image needs: the DLL loaded at a base it was not linked
# for, where the loader patched addresses into its code.
include(${CMAKE_CURRENT_SOURCE_DIR}/abi/selftest.cmake)

add_executable(abi_relocated_check ${CMAKE_CURRENT_SOURCE_DIR}/abi/windows/relocated_check.c)
add_dependencies(abi_relocated_check quelvor)
add_test(NAME abi.relocated_load
  COMMAND abi_relocated_check $<TARGET_FILE:quelvor> ${CMAKE_CURRENT_BINARY_DIR}/quelvorlib-moved.dll)
set_tests_properties(abi.relocated_load PROPERTIES LABELS abi)
