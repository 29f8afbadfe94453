# The binding layers written from the header (bindings/generate.py), and the
# packages over them:
#   bindings.generated  the committed layers are what the header gives now
#   bindings.layers     each layer has every export with its arguments' kinds
#   bindings.names      the generator reads the export list the .def is made of
#   bindings.generator  it reads any spelling of the macros, and stops at what it cannot bind
#   bindings.python     the Python package's tests (pytest) against the library
#   bindings.dotnet     the C# assembly built with Mono and its tests
if(NOT QUELVOR_PYTHON)
  message(STATUS "no python3: the binding tests are left out")
  return()
endif()
set(qv_bindings ${PROJECT_SOURCE_DIR}/bindings)
add_test(NAME bindings.generated
  COMMAND ${QUELVOR_PYTHON} ${qv_bindings}/generate.py --header ${PROJECT_SOURCE_DIR}/include/quelvor.h
    --check ${PROJECT_BINARY_DIR}/bindings-check)
add_test(NAME bindings.layers
  COMMAND ${QUELVOR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/bindings/check_layers.py
    ${PROJECT_SOURCE_DIR}/include/quelvor.h ${qv_bindings})
add_test(NAME bindings.names
  COMMAND ${CMAKE_COMMAND} -DPYTHON=${QUELVOR_PYTHON} -DGENERATOR=${qv_bindings}/generate.py
    -DHEADER=${PROJECT_SOURCE_DIR}/include/quelvor.h -DEXPORTS_MODULE=${PROJECT_SOURCE_DIR}/cmake/exports.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/bindings/check_names.cmake)
add_test(NAME bindings.generator COMMAND ${QUELVOR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/bindings/generator_test.py)
set_tests_properties(bindings.generated bindings.layers bindings.names bindings.generator PROPERTIES LABELS bindings)

# The packages run on this machine, against the Linux library; a library
# built with sanitizers cannot be loaded by an interpreter built without.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
if(QUELVOR_SANITIZE)
  message(STATUS "a sanitizer build: the Python and C# tests are left out")
  return()
endif()
# pytest from Debian's python3-pytest; without it the test says so and is skipped.
add_test(NAME bindings.python
  COMMAND ${CMAKE_COMMAND} -E env QUELVOR_LIBRARY=$<TARGET_FILE:quelvor> PYTHONDONTWRITEBYTECODE=1
    QUELVOR_BUILD_PACKAGE=${QUELVOR_PYTHON_PACKAGE}
    ${CMAKE_CURRENT_SOURCE_DIR}/bindings/run_pytest.sh ${QUELVOR_PYTHON} ${qv_bindings}/python
    ${PROJECT_SOURCE_DIR}/docs/python.md ${PROJECT_SOURCE_DIR}/README.md)
set_tests_properties(bindings.python PROPERTIES LABELS "bindings;docs" SKIP_RETURN_CODE 77 TIMEOUT 600)

# The C# assembly, built with Mono's compiler, its tests and the first example
# of docs/dotnet.md, run by Mono against the Linux library (Quelvor.dll.config
# maps quelvorlib to libquelvor.so.4). Without Mono the test says so and is
# skipped.
find_program(QUELVOR_MCS mcs)
find_program(QUELVOR_MONO mono)
if(NOT QUELVOR_MCS OR NOT QUELVOR_MONO)
  add_test(NAME bindings.dotnet COMMAND sh -c "echo 'mcs or mono is missing (Debian: mono-devel): skipped'; exit 77")
  set_tests_properties(bindings.dotnet PROPERTIES LABELS bindings SKIP_RETURN_CODE 77)
  return()
endif()
set(qv_dotnet ${qv_bindings}/dotnet)
set(qv_dotnet_out ${PROJECT_BINARY_DIR}/dotnet)
set(qv_assembly_sources ${qv_dotnet}/Quelvor/Native.g.cs ${qv_dotnet}/Quelvor/Quelvor.cs)
# The first C# block of the page that is a whole program.
set(qv_doc_page ${PROJECT_SOURCE_DIR}/docs/dotnet.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qv_doc_page})
file(READ ${qv_doc_page} qv_page)
string(REGEX MATCH "\n```csharp\n([^`]*static int Main[^`]*)\n```" qv_match "${qv_page}")
set(qv_doc_example ${qv_dotnet_out}/DocExample.cs)
set(qv_old "")
if(EXISTS ${qv_doc_example})
  file(READ ${qv_doc_example} qv_old)
endif()
if(NOT qv_old STREQUAL "${CMAKE_MATCH_1}\n")
  file(WRITE ${qv_doc_example} "${CMAKE_MATCH_1}\n")
endif()
add_custom_command(OUTPUT ${qv_dotnet_out}/Quelvor.dll ${qv_dotnet_out}/Quelvor.dll.config
  COMMAND ${QUELVOR_MCS} -nologo -target:library -warnaserror+
    -out:${qv_dotnet_out}/Quelvor.dll ${qv_assembly_sources}
  COMMAND ${CMAKE_COMMAND} -E copy ${qv_dotnet}/Quelvor/Quelvor.dll.config ${qv_dotnet_out}/Quelvor.dll.config
  DEPENDS ${qv_assembly_sources} ${qv_dotnet}/Quelvor/Quelvor.dll.config COMMENT "Building Quelvor.dll with Mono" VERBATIM)
add_custom_command(OUTPUT ${qv_dotnet_out}/QuelvorTests.exe ${qv_dotnet_out}/DocExample.exe
  COMMAND ${QUELVOR_MCS} -nologo -warnaserror+ -r:${qv_dotnet_out}/Quelvor.dll -r:System.IO.Compression.dll
    -out:${qv_dotnet_out}/QuelvorTests.exe ${qv_dotnet}/Tests/Tests.cs
  COMMAND ${QUELVOR_MCS} -nologo -warnaserror+ -r:${qv_dotnet_out}/Quelvor.dll -out:${qv_dotnet_out}/DocExample.exe
    ${qv_doc_example}
  DEPENDS ${qv_dotnet_out}/Quelvor.dll ${qv_dotnet}/Tests/Tests.cs ${qv_doc_example} VERBATIM)
add_custom_target(quelvor_dotnet ALL DEPENDS ${qv_dotnet_out}/QuelvorTests.exe ${qv_dotnet_out}/DocExample.exe)
add_test(NAME bindings.dotnet COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=$<TARGET_FILE_DIR:quelvor>
  ${QUELVOR_MONO} ${qv_dotnet_out}/QuelvorTests.exe WORKING_DIRECTORY ${qv_dotnet_out})
set_tests_properties(bindings.dotnet PROPERTIES LABELS bindings PASS_REGULAR_EXPRESSION "[1-9][0-9]* passed, 0 failed")
add_test(NAME docs.dotnet_1 COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=$<TARGET_FILE_DIR:quelvor>
  ${QUELVOR_MONO} ${qv_dotnet_out}/DocExample.exe WORKING_DIRECTORY ${qv_dotnet_out})
set_tests_properties(docs.dotnet_1 PROPERTIES LABELS "docs;bindings")
