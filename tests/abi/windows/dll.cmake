# quelvorlib.dll as Windows programs use it: the DLLs it needs (read from the
# files with objdump; exports.cmake checks the export table), a C program
# linked through the import library, and a test program that loads the DLL by
# its path (version block, message table, loading and unloading with threads
# alive).
find_program(QUELVOR_OBJDUMP NAMES ${QUELVOR_TOOL_PREFIX}objdump objdump REQUIRED)
set(pe_dir ${CMAKE_CURRENT_SOURCE_DIR}/abi/windows)

# The DLL needs the system's DLLs only; the tool needs them and the DLL.
add_test(NAME abi.dependencies
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QUELVOR_OBJDUMP}
    "-DFILE=$<TARGET_FILE:quelvor>|$<TARGET_FILE:quelvor_tool>" -P ${pe_dir}/check_dependencies.cmake)
set_tests_properties(abi.dependencies PROPERTIES LABELS abi)

# Built beside the DLL, where the loader looks first.
add_executable(abi_implicit_link ${pe_dir}/implicit_link.c)
target_link_libraries(abi_implicit_link PRIVATE quelvor)
set_target_properties(abi_implicit_link PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:quelvor>)
add_test(NAME abi.implicit_link COMMAND abi_implicit_link)
set_tests_properties(abi.implicit_link PROPERTIES LABELS abi)

add_executable(test_dll ${pe_dir}/dll_test.cpp)
target_include_directories(test_dll PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(test_dll PRIVATE QUELVOR_DLL_PATH="$<TARGET_FILE:quelvor>"
  QUELVOR_TOOL_PATH="$<TARGET_FILE:quelvor_tool>")
target_link_libraries(test_dll PRIVATE GTest::gtest_main version)
add_dependencies(test_dll quelvor quelvor_tool)
add_test(NAME test_dll COMMAND test_dll)
set_tests_properties(test_dll PROPERTIES LABELS "abi;test_dll")
