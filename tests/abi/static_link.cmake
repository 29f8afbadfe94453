# A program linked against the static library in the ordinary way (no
# whole-archive) still gets the load steps and a working per-thread state.
add_executable(abi_static_link ${CMAKE_CURRENT_SOURCE_DIR}/abi/static_link_test.c)
target_link_libraries(abi_static_link PRIVATE quelvor_static)
set_target_properties(abi_static_link PROPERTIES LINKER_LANGUAGE CXX)
add_test(NAME abi.static_link COMMAND abi_static_link)
set_tests_properties(abi.static_link PROPERTIES LABELS abi)
