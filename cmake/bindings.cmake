# The bindings made from the header's declarations, like the .map and .def:
#   bindings/   the generator writes the ctypes, C# and VBA layers again into
#               the build directory (build/bindings), where a test compares
#               them with the committed ones
#   python/     the Python package with the library inside
#   quelvorlib.lib  (Windows build) the Visual C++ import library of
#               quelvorlib.dll, made from the same .def by llvm-dlltool
# and the install rules that put the VBA module, the .def and quelvorlib.lib
# into the Windows package.

# Debian's python3 first: the one on PATH may be another build without
# Debian's modules (the tests need pytest from python3-pytest).
find_program(QUELVOR_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QUELVOR_PYTHON NAMES python3)
set(QUELVOR_BINDINGS_DIR ${PROJECT_BINARY_DIR}/bindings)
if(QUELVOR_PYTHON AND PROJECT_IS_TOP_LEVEL)
  set(qv_generated ${QUELVOR_BINDINGS_DIR}/python/quelvor/_raw.py ${QUELVOR_BINDINGS_DIR}/dotnet/Quelvor/Native.g.cs
    ${QUELVOR_BINDINGS_DIR}/vba/Quelvor.bas)
  add_custom_command(OUTPUT ${qv_generated}
    COMMAND ${QUELVOR_PYTHON} ${PROJECT_SOURCE_DIR}/bindings/generate.py
      --header ${PROJECT_SOURCE_DIR}/include/quelvor.h --out ${QUELVOR_BINDINGS_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/bindings/generate.py ${PROJECT_SOURCE_DIR}/include/quelvor.h
    COMMENT "Writing the binding layers from quelvor.h" VERBATIM)
  add_custom_target(quelvor_bindings ALL DEPENDS ${qv_generated})
endif()

# build/python: the Python package with the library inside it, where the
# package looks first, so that `pip install build/python` needs nothing else.
if(PROJECT_IS_TOP_LEVEL)
  set(QUELVOR_PYTHON_PACKAGE ${PROJECT_BINARY_DIR}/python)
  file(GLOB qv_py_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bindings/python/quelvor/*.py)
  if(WIN32)
    set(qv_py_library quelvorlib.dll)
  else()
    set(qv_py_library libquelvor.so.${PROJECT_VERSION_MAJOR})
  endif()
  add_custom_target(quelvor_python_package ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELVOR_PYTHON_PACKAGE}/quelvor
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qv_py_sources} ${PROJECT_SOURCE_DIR}/bindings/python/quelvor/py.typed
      ${QUELVOR_PYTHON_PACKAGE}/quelvor/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/bindings/python/pyproject.toml
      ${PROJECT_SOURCE_DIR}/bindings/python/README.md ${QUELVOR_PYTHON_PACKAGE}/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quelvor> ${QUELVOR_PYTHON_PACKAGE}/quelvor/${qv_py_library}
    DEPENDS quelvor VERBATIM)
endif()

if(WIN32)
  find_program(QUELVOR_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
  if(QUELVOR_LLVM_DLLTOOL)
    set(QUELVOR_MSVC_IMPLIB ${PROJECT_BINARY_DIR}/quelvorlib.lib)
    add_custom_command(OUTPUT ${QUELVOR_MSVC_IMPLIB}
      COMMAND ${QUELVOR_LLVM_DLLTOOL} -m i386:x86-64 -d ${QUELVOR_DEF_FILE} -l ${QUELVOR_MSVC_IMPLIB}
      DEPENDS ${QUELVOR_DEF_FILE} COMMENT "Writing quelvorlib.lib, the import library for Visual C++" VERBATIM)
    add_custom_target(quelvor_msvc_implib ALL DEPENDS ${QUELVOR_MSVC_IMPLIB})
  else()
    message(WARNING "llvm-dlltool not found (Debian's llvm): no quelvorlib.lib for Visual C++")
  endif()
  if(QUELVOR_INSTALL)
    install(FILES ${QUELVOR_DEF_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
    if(QUELVOR_MSVC_IMPLIB)
      install(FILES ${QUELVOR_MSVC_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
    endif()
    # The VBA declarations beside the C header.
    install(FILES ${PROJECT_SOURCE_DIR}/bindings/vba/Quelvor.bas DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endif()
