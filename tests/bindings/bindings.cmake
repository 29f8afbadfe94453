# The binding layers written from the header (bindings/generate.py), and the
# packages over them:
#   bindings.generated  the committed layers are what the header gives now
#   bindings.layers     each layer has every export with its arguments' kinds
#   bindings.names      the generator reads the export list the .def is made of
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
set_tests_properties(bindings.generated bindings.layers bindings.names PROPERTIES LABELS bindings)

# The packages run on this machine, against the Linux library.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
# pytest from Debian's python3-pytest; without it the test says so and is skipped.
add_test(NAME bindings.python
  COMMAND ${CMAKE_COMMAND} -E env QUELVOR_LIBRARY=$<TARGET_FILE:quelvor> PYTHONDONTWRITEBYTECODE=1
    ${CMAKE_CURRENT_SOURCE_DIR}/bindings/run_pytest.sh ${QUELVOR_PYTHON} ${qv_bindings}/python
    ${PROJECT_SOURCE_DIR}/docs/python.md)
set_tests_properties(bindings.python PROPERTIES LABELS "bindings;docs" SKIP_RETURN_CODE 77 TIMEOUT 600)
