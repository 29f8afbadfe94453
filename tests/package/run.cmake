# The package tests, one STEP per CTest test (tests/package/package.cmake):
#   install        cmake --install into STAGE/installing, then the tree moves to
#                  STAGE/prefix, so every later step also shows that an
#                  installed tree may be moved
#   find_package   a user's CMake project (consumer/) against STAGE/prefix:
#                  one program on the shared, one on the static library
#   examples       the installed examples as their own project (find_package)
#   pkg_config     the same program compiled by hand with pkg-config's flags,
#                  shared (with -rpath) and static (with Libs.private)
#   tool           the installed tool runs from the moved tree and finds its
#                  library there (RUNPATH $ORIGIN/../lib, no build directory)
#   cpack          the package cpack makes holds the tree; its tool runs from
#                  the unpacked package
#   subproject     a user's project (subproject/) that has the library as a
#                  part of itself through VIA (FetchContent or add_subdirectory);
#                  BUILD=ON also builds and runs its program
# Variables: STEP, BUILD_DIR, SOURCE_DIR, STAGE, GENERATOR, C_COMPILER,
# TOOLCHAIN (cross builds), ZLIB_LIBRARY, ZLIB_INCLUDE_DIR, EMULATOR (cross
# builds: the runner and its arguments, separated by "|"), WIN32 (ON/OFF).
cmake_minimum_required(VERSION 3.24)

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(prefix ${STAGE}/prefix)
if(WIN32)
  set(exe .exe)
endif()

# Runs a command; stops the test at its first failure.
function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Runs a program of the target platform and checks what it printed.
function(run_program expect)
  execute_process(COMMAND ${emulator} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${expect}")
    message(FATAL_ERROR "${ARGN}: exit status ${rc}\n${out}${err}\n(expected output matching \"${expect}\")")
  endif()
  message(STATUS "${ARGN}: ${out}")
endfunction()

# Checks that every listed path exists under a directory.
function(expect_files dir)
  foreach(f ${ARGN})
    if(NOT EXISTS ${dir}/${f} AND NOT IS_SYMLINK ${dir}/${f})
      message(FATAL_ERROR "${dir}: ${f} is missing")
    endif()
  endforeach()
endfunction()

# The paths an installed tree must have, relative to its prefix.
if(WIN32)
  set(kit_texts README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)
  set(tree_files bin/quelvorlib.dll bin/quelvor.exe lib/libquelvorlib.dll.a lib/libquelvor.a include/quelvor.h
    lib/pkgconfig/quelvor.pc lib/cmake/quelvor/quelvorConfig.cmake share/man/man1/quelvor.1
    share/doc/quelvor/README.md share/doc/quelvor/docs/README.md share/doc/quelvor/examples/CMakeLists.txt
    ${kit_texts} lib/quelvorlib.def lib/libz.a)
  set(binaries bin/quelvorlib.dll bin/quelvor.exe lib/libquelvor.a)
else()
  set(tree_files lib/libquelvor.so.4.4.0 lib/libquelvor.so.4 lib/libquelvor.so lib/libquelvor.a bin/quelvor
    include/quelvor.h lib/pkgconfig/quelvor.pc lib/cmake/quelvor/quelvorConfig.cmake
    lib/cmake/quelvor/quelvorConfigVersion.cmake share/man/man1/quelvor.1 share/doc/quelvor/README.md
    share/doc/quelvor/docs/README.md share/doc/quelvor/examples/CMakeLists.txt
    share/bash-completion/completions/quelvor share/doc/quelvor/LICENSE)
  set(binaries lib/libquelvor.so.4.4.0 bin/quelvor lib/libquelvor.a)
endif()
if(WIN32)
  # For Visual C++ and VBA: the import library, the .def it is made of, the declarations.
  list(APPEND tree_files lib/quelvorlib.lib lib/quelvorlib.def include/Quelvor.bas)
endif()

# The binaries of a tree carry no debug information; on Windows the DLL and
# the tool name the file that holds it (.gnu_debuglink), which stays with the
# build and out of the tree.
function(expect_stripped dir)
  foreach(f ${binaries})
    execute_process(COMMAND ${OBJDUMP} -h ${dir}/${f} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
    if(sections MATCHES "[ \t]\\.debug_")
      message(FATAL_ERROR "${dir}/${f} carries debug information:\n${sections}")
    endif()
    if(WIN32 AND NOT f MATCHES "\\.a$" AND NOT sections MATCHES "\\.gnu_debuglink")
      message(FATAL_ERROR "${dir}/${f} names no file of debug information:\n${sections}")
    endif()
  endforeach()
  file(GLOB_RECURSE debug_files ${dir}/*.debug)
  if(debug_files)
    message(FATAL_ERROR "debug information in the tree: ${debug_files}")
  endif()
endfunction()

set(tool_check ${SOURCE_DIR}/tests/package/consumer/consumer.c)
set(tool_expect "^[0-9a-f]+  ")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${STAGE}/installing ${prefix})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}/installing)
  file(RENAME ${STAGE}/installing ${prefix})
  expect_files(${prefix} ${tree_files})
  expect_stripped(${prefix})
  if(NOT WIN32)
    file(READ_SYMLINK ${prefix}/lib/libquelvor.so.4 soname_link)
    if(NOT soname_link STREQUAL "libquelvor.so.4.4.0")
      message(FATAL_ERROR "libquelvor.so.4 points to ${soname_link}")
    endif()
  endif()

elseif(STEP STREQUAL "find_package")
  set(dir ${STAGE}/find_package)
  file(REMOVE_RECURSE ${dir})
  file(COPY ${SOURCE_DIR}/tests/package/consumer/ DESTINATION ${dir}/src)
  set(args -S ${dir}/src -B ${dir}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON)
  if(TOOLCHAIN)
    # A cross build searches only its target's root; the package is named.
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DZLIB_LIBRARY=${ZLIB_LIBRARY}
      -DZLIB_INCLUDE_DIR=${ZLIB_INCLUDE_DIR} -Dquelvor_DIR=${prefix}/lib/cmake/quelvor)
  else()
    list(APPEND args -DCMAKE_C_COMPILER=${C_COMPILER})
  endif()
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build ${dir}/build)
  run_program("ok" ${dir}/build/consumer_shared${exe})
  run_program("ok" ${dir}/build/consumer_static${exe})

elseif(STEP STREQUAL "examples")
  set(dir ${STAGE}/examples)
  file(REMOVE_RECURSE ${dir})
  file(COPY ${prefix}/share/doc/quelvor/examples/ DESTINATION ${dir}/src)
  set(args -S ${dir}/src -B ${dir}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
  if(TOOLCHAIN)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dquelvor_DIR=${prefix}/lib/cmake/quelvor)
  else()
    list(APPEND args -DCMAKE_C_COMPILER=${C_COMPILER})
  endif()
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build ${dir}/build)
  run_program("${tool_expect}" ${dir}/build/hash_file${exe} ${tool_check})

elseif(STEP STREQUAL "pkg_config")
  set(dir ${STAGE}/pkg_config)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  find_program(pkg_config NAMES pkg-config REQUIRED)
  # Only the installed tree's .pc files, as for a user who installed it.
  set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  foreach(query cflags libs libs-only-L static static-cflags)
    if(query STREQUAL "static")
      set(flags --static --libs-only-l)
    elseif(query STREQUAL "static-cflags")
      # With Cflags.private: QUELVOR_STATIC, so that the header does not
      # ask for the DLL's import table.
      set(flags --static --cflags)
    else()
      set(flags --${query})
    endif()
    execute_process(COMMAND ${pkg_config} ${flags} quelvor OUTPUT_VARIABLE pc_${query}
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(pc_${query} UNIX_COMMAND "${pc_${query}}")
  endforeach()
  execute_process(COMMAND ${pkg_config} --variable=libdir quelvor OUTPUT_VARIABLE libdir
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # What a static link needs beside the library itself: Libs.private.
  list(REMOVE_ITEM pc_static -lquelvor -lquelvorlib)
  set(src ${SOURCE_DIR}/tests/package/consumer/consumer.c)
  if(WIN32)
    run(${C_COMPILER} ${src} ${pc_cflags} ${pc_libs} -o ${dir}/consumer_shared.exe)
    file(COPY ${prefix}/bin/quelvorlib.dll DESTINATION ${dir})
    # The Windows build's zlib is its own, in the build directory.
    get_filename_component(zlib_dir ${ZLIB_LIBRARY} DIRECTORY)
    run(${C_COMPILER} ${src} ${pc_static-cflags} ${pc_libs-only-L} -L${zlib_dir} -static -lquelvor ${pc_static}
      -o ${dir}/consumer_static.exe)
  else()
    run(${C_COMPILER} ${src} ${pc_cflags} ${pc_libs} -Wl,-rpath,${libdir} -o ${dir}/consumer_shared)
    run(${C_COMPILER} ${src} ${pc_static-cflags} ${pc_libs-only-L} -Wl,-Bstatic -lquelvor -Wl,-Bdynamic ${pc_static}
      -o ${dir}/consumer_static)
    # The static program needs no libquelvor.so.
    execute_process(COMMAND readelf -d ${dir}/consumer_static OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
    if(dynamic MATCHES "libquelvor")
      message(FATAL_ERROR "the static program needs libquelvor:\n${dynamic}")
    endif()
  endif()
  run_program("ok" ${dir}/consumer_shared${exe})
  run_program("ok" ${dir}/consumer_static${exe})

elseif(STEP STREQUAL "tool")
  if(NOT WIN32)
    execute_process(COMMAND readelf -d ${prefix}/bin/quelvor OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
    if(NOT dynamic MATCHES "\\(RUNPATH\\)[^\n]*\\[\\$ORIGIN/\\.\\./lib\\]")
      message(FATAL_ERROR "the installed tool's RUNPATH is not $ORIGIN/../lib:\n${dynamic}")
    endif()
    if(dynamic MATCHES "${BUILD_DIR}")
      message(FATAL_ERROR "the installed tool names the build directory:\n${dynamic}")
    endif()
  endif()
  run_program("${tool_expect}" ${prefix}/bin/quelvor${exe} hash ${tool_check})

elseif(STEP STREQUAL "cpack")
  set(dir ${STAGE}/cpack)
  file(REMOVE_RECURSE ${dir})
  run(cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${dir})
  if(WIN32)
    file(GLOB zips ${dir}/*.zip)
    list(LENGTH zips n)
    if(NOT n EQUAL 1)
      message(FATAL_ERROR "expected one ZIP in ${dir}, found: ${zips}")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${dir}/unpacked)
    set(root ${dir}/unpacked/quelvor-4.4.0-win64)
  else()
    file(GLOB debs ${dir}/*.deb)
    list(LENGTH debs n)
    if(NOT n EQUAL 1)
      message(FATAL_ERROR "expected one .deb in ${dir}, found: ${debs}")
    endif()
    foreach(field Package Version)
      execute_process(COMMAND dpkg-deb -f ${debs} ${field} OUTPUT_VARIABLE value
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      set(deb_${field} ${value})
    endforeach()
    if(NOT deb_Package STREQUAL "quelvor" OR NOT deb_Version STREQUAL "4.4.0")
      message(FATAL_ERROR "the package is ${deb_Package} ${deb_Version}")
    endif()
    run(dpkg-deb -x ${debs} ${dir}/unpacked)
    set(root ${dir}/unpacked/usr)
  endif()
  expect_files(${root} ${tree_files})
  expect_stripped(${root})
  run_program("${tool_expect}" ${root}/bin/quelvor${exe} hash ${tool_check})
  if(WIN32)
    # What a Notepad user opens has CR LF line ends and nothing else.
    foreach(t ${kit_texts})
      file(READ ${root}/${t} text HEX)
      string(REGEX REPLACE "(..)" "\\1 " text "${text}")
      string(REPLACE "0d 0a " "" bare "${text}")
      if(bare MATCHES "0a |0d ")
        message(FATAL_ERROR "${t} has a line end other than CR LF")
      endif()
    endforeach()
    # The static library links as the kit's README.txt says, from the kit
    # alone (its zlib included), with g++ or with gcc alone.
    set(kit_link -Llib -lquelvor -lz)
    set(kit_system -ladvapi32 -luser32 -lcomctl32 -lbcrypt -static)
    execute_process(COMMAND ${C_COMPILER} -c ${tool_check} -DQUELVOR_STATIC -Iinclude -o ${dir}/app.o
      WORKING_DIRECTORY ${root} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CXX_COMPILER} ${dir}/app.o ${kit_link} ${kit_system} -o ${dir}/app_gxx.exe
      WORKING_DIRECTORY ${root} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${C_COMPILER} ${tool_check} -DQUELVOR_STATIC -Iinclude ${kit_link} -lstdc++ -lwinpthread
      ${kit_system} -o ${dir}/app_gcc.exe WORKING_DIRECTORY ${root} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
    foreach(app app_gxx app_gcc)
      run_program("ok" ${dir}/${app}.exe)
    endforeach()
  endif()

elseif(STEP STREQUAL "subproject")
  set(dir ${STAGE}/subproject-${VIA})
  file(REMOVE_RECURSE ${dir})
  set(args -S ${SOURCE_DIR}/tests/package/subproject -B ${dir} -G ${GENERATOR} -DVIA=${VIA}
    -DQUELVOR_SOURCE_DIR=${SOURCE_DIR})
  if(TOOLCHAIN)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DZLIB_LIBRARY=${ZLIB_LIBRARY}
      -DZLIB_INCLUDE_DIR=${ZLIB_INCLUDE_DIR})
  else()
    list(APPEND args -DCMAKE_C_COMPILER=${C_COMPILER})
  endif()
  run(${CMAKE_COMMAND} ${args})
  if(BUILD)
    run(${CMAKE_COMMAND} --build ${dir} --target app)
    run_program("ok" ${dir}/app${exe})
  endif()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
