# The generator reads the same export list as the .map and .def files.
include(${EXPORTS_MODULE})
quelvor_header_exports(${HEADER} declared)
execute_process(COMMAND ${PYTHON} ${GENERATOR} --header ${HEADER} --names
  OUTPUT_VARIABLE names RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generator failed (${rc})")
endif()
string(STRIP "${names}" names)
string(REPLACE "\n" ";" names "${names}")
list(SORT names)
quelvor_compare_exports("${declared}" "${names}")
list(LENGTH names n)
message(STATUS "the generator and the export files agree on ${n} functions")
