# Loading and unloading the shared library while a thread that used it is
# still alive: the thread's end must not run code of the unloaded library.
add_executable(abi_unload ${CMAKE_CURRENT_SOURCE_DIR}/abi/unload_test.c)
target_link_libraries(abi_unload PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(abi_unload PRIVATE ${PROJECT_SOURCE_DIR}/include)
add_dependencies(abi_unload quelvor)
add_test(NAME abi.unload COMMAND abi_unload $<TARGET_FILE:quelvor>)
# The blocks of threads that outlive the unload are left to them (unload also
# runs from exit(), while other threads may still be inside the library), so a
# thread that ends after dlclose leaves its block behind: the leak checker
# would count exactly that.
set_tests_properties(abi.unload PROPERTIES LABELS abi ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

add_executable(abi_exit_with_threads ${CMAKE_CURRENT_SOURCE_DIR}/abi/exit_test.c)
target_link_libraries(abi_exit_with_threads PRIVATE quelvor Threads::Threads)
add_test(NAME abi.exit_with_threads COMMAND abi_exit_with_threads)
# Under the sanitizers a use of a freed block is reported while exit() still
# reaches the status asked for, so the report itself fails the test.
set_tests_properties(abi.exit_with_threads PROPERTIES LABELS abi ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
  FAIL_REGULAR_EXPRESSION "AddressSanitizer|ThreadSanitizer|runtime error")
