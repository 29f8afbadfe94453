# cmake -DOBJDUMP=objdump -DLIB=quelvorlib.dll -DHEADER=quelvor.h -DEXPORTS_MODULE=cmake/exports.cmake
#       -P check_exports.cmake
# The names of the DLL's export table (objdump -p) are the header's functions.
include(${EXPORTS_MODULE})
quelvor_header_exports(${HEADER} declared)
list(LENGTH declared ndeclared)
execute_process(COMMAND ${OBJDUMP} -p ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\\[Ordinal/Name Pointer\\] Table\n(.*)")
  message(FATAL_ERROR "no export name table in ${LIB}")
endif()
set(table "${CMAKE_MATCH_1}")
string(FIND "${table}" "\n\n" end)
string(SUBSTRING "${table}" 0 ${end} table)
# Lines "[  12] NAME": the brackets go first (CMake lists treat them specially).
string(REGEX REPLACE "\\[ *[0-9]+\\] " "" table "${table}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" exported "${table}")
list(SORT exported)
quelvor_compare_exports("${declared}" "${exported}")
message(STATUS "${ndeclared} exports match the header")
