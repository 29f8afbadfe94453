# The library as its users get it: the installed tree found through
# find_package and pkg-config, the installed tool, the package cpack makes,
# and the source tree as a part of another CMake project. The steps are in
# run.cmake. Sanitizer builds skip them: their library needs the sanitizer's
# runtime in every program that loads it.
if(QUELVOR_SANITIZE)
  return()
endif()

set(package_stage ${PROJECT_BINARY_DIR}/package-test)
set(package_args -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAGE=${package_stage}
  -DGENERATOR=${CMAKE_GENERATOR} -DC_COMPILER=${CMAKE_C_COMPILER} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
  -DOBJDUMP=${CMAKE_OBJDUMP} -DWIN32=${WIN32})
if(CMAKE_CROSSCOMPILING)
  string(REPLACE ";" "|" package_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  list(APPEND package_args -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE} -DZLIB_LIBRARY=${ZLIB_LIBRARY}
    -DZLIB_INCLUDE_DIR=${ZLIB_INCLUDE_DIR} "-DEMULATOR=${package_emulator}")
endif()
set(package_script ${CMAKE_CURRENT_LIST_DIR}/run.cmake)

add_test(NAME package.install COMMAND ${CMAKE_COMMAND} ${package_args} -DSTEP=install -P ${package_script})
set_tests_properties(package.install PROPERTIES FIXTURES_SETUP package_tree)
foreach(step find_package examples pkg_config tool)
  add_test(NAME package.${step} COMMAND ${CMAKE_COMMAND} ${package_args} -DSTEP=${step} -P ${package_script})
  set_tests_properties(package.${step} PROPERTIES FIXTURES_REQUIRED package_tree)
endforeach()
add_test(NAME package.cpack COMMAND ${CMAKE_COMMAND} ${package_args} -DSTEP=cpack -P ${package_script})
# FetchContent builds the library anew inside the user's project and runs the
# program; add_subdirectory, which FetchContent uses underneath, is configured
# only, to keep the run short.
add_test(NAME package.fetchcontent
  COMMAND ${CMAKE_COMMAND} ${package_args} -DSTEP=subproject -DVIA=FetchContent -DBUILD=ON -P ${package_script})
add_test(NAME package.add_subdirectory
  COMMAND ${CMAKE_COMMAND} ${package_args} -DSTEP=subproject -DVIA=add_subdirectory -DBUILD=OFF -P ${package_script})
set_tests_properties(package.install package.find_package package.examples package.pkg_config package.tool package.cpack
  package.fetchcontent package.add_subdirectory PROPERTIES LABELS package TIMEOUT 900)
