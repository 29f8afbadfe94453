# The self-tests and the information functions through the shared library,
# and the load refused: copies of the library with a fault, each loaded by a
# child process that must fail the load with its reports. Both builds include
# this file (the Windows build through abi/windows).

# Programs of a cross build run under the emulator (Wine); the scripts below
# get it as RUN, its list items joined by "::".
string(REPLACE ";" "::" run "${CMAKE_CROSSCOMPILING_EMULATOR}")
if(WIN32)
  find_program(QUELVOR_OBJDUMP NAMES ${QUELVOR_TOOL_PREFIX}objdump REQUIRED)
  set(headers_tool ${QUELVOR_OBJDUMP})
  set(shown none)  # message boxes are off in the test prefix
else()
  find_program(QUELVOR_READELF NAMES readelf REQUIRED)
  set(headers_tool ${QUELVOR_READELF})
  set(shown stderr)
endif()

# The checks inside a linked program, and the integrity test's reference value
# against the library file, hashed here without the seal tool.
add_executable(abi_info_check ${CMAKE_CURRENT_SOURCE_DIR}/abi/info_check.c)
target_link_libraries(abi_info_check PRIVATE quelvor ${CMAKE_DL_LIBS})
if(WIN32)
  # Beside the DLL, where the loader finds it.
  set_target_properties(abi_info_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
add_test(NAME abi.info_and_reference
  COMMAND ${CMAKE_COMMAND} "-DRUN=${run}" -DPROGRAM=$<TARGET_FILE:abi_info_check> -DLIB=$<TARGET_FILE:quelvor>
    -DHEADERS=${headers_tool} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/abi_reference
    -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_reference.cmake)
set_tests_properties(abi.info_and_reference PROPERTIES LABELS abi)

option(QUELVOR_LOAD_FAULT_TESTS "Build copies of the shared library with faults for the load tests" ON)
if(NOT QUELVOR_LOAD_FAULT_TESTS)
  return()
endif()

# A copy of the shared library: the library's objects with some replaced.
# EXCLUDE is a regular expression for the objects left out.
function(quelvor_library_copy name exclude)
  if(exclude)
    set(objects "$<FILTER:$<TARGET_OBJECTS:quelvor_objects>,EXCLUDE,${exclude}>")
  else()
    set(objects "$<TARGET_OBJECTS:quelvor_objects>")
  endif()
  add_library(${name} SHARED ${objects} ${QUELVOR_SHARED_ENTRY} ${QUELVOR_SEAL_SOURCE} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src
    ${QUELVOR_PLATFORM_DIR})
  target_compile_definitions(${name} PRIVATE QUELVOR_BUILD=1 QUELVOR_SEAL_STATE=0)
  target_link_libraries(${name} PRIVATE ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} ${QUELVOR_SYSTEM_LIBS})
  target_link_options(${name} PRIVATE $<TARGET_PROPERTY:quelvor,LINK_OPTIONS>)
endfunction()

# One expected byte of the SHA-256 known answers is wrong.
add_library(quelvor_wrong_sha256_object OBJECT ${PROJECT_SOURCE_DIR}/src/digest/sha256.cpp)
target_link_libraries(quelvor_wrong_sha256_object PRIVATE quelvor_objects)
target_compile_definitions(quelvor_wrong_sha256_object PRIVATE QUELVOR_TEST_WRONG_SHA256_ANSWER=1)
quelvor_library_copy(quelvor_wrong_sha256 "/sha256\\.cpp\\.o(bj)?$" $<TARGET_OBJECTS:quelvor_wrong_sha256_object>)
quelvor_seal(quelvor_wrong_sha256)

# Linked, but the post-link step never ran.
quelvor_library_copy(quelvor_unsealed "")

# Built at the time SOURCE_DATE_EPOCH names (Tue Nov 14 22:13:20 UTC 2023).
add_library(quelvor_fixed_time_object OBJECT ${PROJECT_SOURCE_DIR}/src/frame/info.cpp)
target_link_libraries(quelvor_fixed_time_object PRIVATE quelvor_objects)
set_target_properties(quelvor_fixed_time_object PROPERTIES
  CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=1700000000")
quelvor_library_copy(quelvor_fixed_time "/frame/info\\.cpp\\.o(bj)?$" $<TARGET_OBJECTS:quelvor_fixed_time_object>)
quelvor_seal(quelvor_fixed_time)

# The loader, and the program that changes one bit of a library's code.
add_executable(abi_load_check ${CMAKE_CURRENT_SOURCE_DIR}/abi/load_check.c)
target_link_libraries(abi_load_check PRIVATE ${CMAKE_DL_LIBS})
add_executable(abi_change_code ${CMAKE_CURRENT_SOURCE_DIR}/abi/change_code.c)
add_dependencies(abi_load_check quelvor quelvor_wrong_sha256 quelvor_unsealed quelvor_fixed_time abi_change_code)

# name, library, then the expected reports as "event code as signed decimal|message";
# with CHANGE, the library is loaded with one bit of its code changed.
function(quelvor_load_test name library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CHANGE" "" "")
  string(JOIN "::" reports ${arg_UNPARSED_ARGUMENTS})
  set(change "")
  if(arg_CHANGE)
    set(change $<TARGET_FILE:abi_change_code>)
  endif()
  add_test(NAME abi.load.${name}
    COMMAND ${CMAKE_COMMAND} "-DRUN=${run}" -DLOADER=$<TARGET_FILE:abi_load_check> -DLIB=${library}
      -DCHANGE=${change} -DSHOWN=${shown} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/abi_load_${name}
      "-DREPORTS=${reports}" -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/check_load.cmake)
  # The process ends inside the loader; what it allocated before is no leak.
  # The reports read the options shared by every test that sets them.
  set_tests_properties(abi.load.${name} PROPERTIES LABELS abi ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
    RESOURCE_LOCK report_options)
endfunction()

quelvor_load_test(wrong_known_answer $<TARGET_FILE:quelvor_wrong_sha256>
  "-1073733817|Failed Known Answer Test for SHA-256"
  "-1073733824|Failed Power-up tests. Application terminated")
quelvor_load_test(changed_code $<TARGET_FILE:quelvor> CHANGE
  "-1073733823|Software self-integrity test failed. Application terminated")
quelvor_load_test(unsealed $<TARGET_FILE:quelvor_unsealed>
  "-1073733823|Software self-integrity test failed. Application terminated")
quelvor_load_test(build_time_from_epoch $<TARGET_FILE:quelvor_fixed_time>)
