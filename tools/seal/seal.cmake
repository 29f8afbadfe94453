# The post-link step of the library: hash its code as the file holds it and
# store the digest in the file as the integrity test's reference value.
#   cmake -DSEAL=quelvor-seal -DLIB=libquelvor.so -P seal.cmake
execute_process(COMMAND ${SEAL} code ${LIB} ${LIB}.code RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the code of ${LIB}")
endif()
file(SHA256 ${LIB}.code digest)
file(REMOVE ${LIB}.code)
execute_process(COMMAND ${SEAL} store ${LIB} ${digest} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot seal ${LIB}")
endif()
