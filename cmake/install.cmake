# What `cmake --install` puts under the prefix, and the packages cpack makes
# of it:
#   include/quelvor.h
#   lib/libquelvor.so.4.4.0 (SONAME libquelvor.so.4) with its links, or, in
#     the Windows build, bin/quelvorlib.dll with lib/libquelvorlib.dll.a
#   lib/libquelvor.a, the static library
#   bin/quelvor, the tool, which finds the library as ../lib from itself
#   lib/pkgconfig/quelvor.pc and lib/cmake/quelvor/ (find_package(quelvor)
#     gives quelvor::quelvor and, where zlib is found, quelvor::quelvor_static)
#   share/man/man1/quelvor.1, share/doc/quelvor/ (README.md, docs/, examples/) and
#     share/bash-completion/completions/quelvor
# Every path inside those files is relative to where they lie, so an installed
# tree or an unpacked package may be moved as a whole.

# The version macros of the header are the project's version.
file(READ ${PROJECT_SOURCE_DIR}/include/quelvor.h qv_header)
math(EXPR qv_number "${PROJECT_VERSION_MAJOR} * 100 + ${PROJECT_VERSION_MINOR} * 10 + ${PROJECT_VERSION_PATCH}")
foreach(qv_pair "MAJOR;${PROJECT_VERSION_MAJOR}" "MINOR;${PROJECT_VERSION_MINOR}"
        "PATCH;${PROJECT_VERSION_PATCH}" "NUMBER;${qv_number}" "STRING;\"${PROJECT_VERSION}\"")
  list(GET qv_pair 0 qv_name)
  list(GET qv_pair 1 qv_want)
  if(NOT qv_header MATCHES "\n#define QUELVOR_VERSION_${qv_name} +([^ \n]+)\n" OR NOT CMAKE_MATCH_1 STREQUAL qv_want)
    message(FATAL_ERROR "include/quelvor.h: QUELVOR_VERSION_${qv_name} is not ${qv_want} (project version ${PROJECT_VERSION})")
  endif()
endforeach()

if(NOT QUELVOR_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)
set(QUELVOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quelvor)

# Installed binaries carry no debug information, as distributions ship them:
# the shared library and the tool are stripped (`cmake --install --strip` is
# the default) and the static library loses its debug sections; the build
# directory keeps everything. (The Windows DLL and tool are already stripped
# in the build, their debug information beside them.)
# -DQUELVOR_INSTALL_STRIP=OFF installs them as built.
option(QUELVOR_INSTALL_STRIP "Install stripped binaries" ON)
if(QUELVOR_INSTALL_STRIP AND NOT WIN32)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP 1)")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/quelvor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS quelvor EXPORT quelvorTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS quelvor_static EXPORT quelvorStaticTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(QUELVOR_INSTALL_STRIP AND CMAKE_STRIP)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:quelvor_static>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()

if(TARGET quelvor_tool)
  if(NOT WIN32)
    file(RELATIVE_PATH qv_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(quelvor_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${qv_bin_to_lib}")
  endif()
  install(TARGETS quelvor_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/quelvor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The bash completion, as the tool just built writes it (a cross build has
  # no bash to complete for).
  if(NOT CMAKE_CROSSCOMPILING)
    set(qv_completion ${PROJECT_BINARY_DIR}/quelvor.bash)
    add_custom_command(OUTPUT ${qv_completion}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:quelvor_tool> -DOUT=${qv_completion}
        -P ${CMAKE_CURRENT_LIST_DIR}/completion.cmake
      DEPENDS quelvor_tool ${CMAKE_CURRENT_LIST_DIR}/completion.cmake VERBATIM)
    add_custom_target(quelvor_completion ALL DEPENDS ${qv_completion})
    install(FILES ${qv_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quelvor)
  endif()
endif()

# pkg-config: the prefix is found from the file's own place.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QUELVOR_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH qv_pc_up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" qv_pc_up "${qv_pc_up}")
  set(QUELVOR_PC_PREFIX "\${pcfiledir}/${qv_pc_up}")
endif()
if(WIN32)
  # -lquelvorlib finds the import library of quelvorlib.dll.
  set(QUELVOR_PC_LIB quelvorlib)
  set(QUELVOR_PC_PRIVATE "-lstdc++ -lz -lpthread -ladvapi32 -luser32 -lcomctl32 -lbcrypt")
else()
  set(QUELVOR_PC_LIB quelvor)
  # What a static link of libquelvor.a needs beside it.
  set(QUELVOR_PC_PRIVATE "-lstdc++ -lz -lpthread")
  foreach(qv_lib ${CMAKE_DL_LIBS})
    string(APPEND QUELVOR_PC_PRIVATE " -l${qv_lib}")
  endforeach()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/quelvor.pc.in ${PROJECT_BINARY_DIR}/quelvor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quelvor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The CMake package.
install(EXPORT quelvorTargets NAMESPACE quelvor:: DESTINATION ${QUELVOR_CMAKE_DIR})
install(EXPORT quelvorStaticTargets NAMESPACE quelvor:: DESTINATION ${QUELVOR_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quelvorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quelvorConfig.cmake INSTALL_DESTINATION ${QUELVOR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quelvorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quelvorConfig.cmake ${PROJECT_BINARY_DIR}/quelvorConfigVersion.cmake
  DESTINATION ${QUELVOR_CMAKE_DIR})

# The license, in every package. The Windows kit has it, its own README and
# the notices of what is linked in at its top, as texts for Notepad (CR LF);
# beside the libraries the module-definition file, zlib for the static
# library, and the Visual C++ import library where the build made one.
if(WIN32)
  set(qv_kit ${PROJECT_BINARY_DIR}/kit)
  configure_file(${PROJECT_SOURCE_DIR}/res/kit/README.txt ${qv_kit}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/res/kit/THIRD-PARTY-NOTICES.txt ${qv_kit}/THIRD-PARTY-NOTICES.txt @ONLY
    NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${qv_kit}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${qv_kit}/README.txt ${qv_kit}/LICENSE.txt ${qv_kit}/THIRD-PARTY-NOTICES.txt DESTINATION .)
  install(FILES ${QUELVOR_DEF_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_BINARY_DIR}/quelvorlib.lib DESTINATION ${CMAKE_INSTALL_LIBDIR} OPTIONAL)
  if(ZLIB_LIBRARY MATCHES "\\.a$" AND NOT ZLIB_LIBRARY MATCHES "\\.dll\\.a$")
    install(FILES ${ZLIB_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME libz.a)
  endif()
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The front page with the documentation and the examples beside it, so that
# their links between each other hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
