# cmake -DTOOL=path/to/quelvor -DOUT=quelvor.bash -P completion.cmake
# Writes the bash completion script that the tool prints from its own tables.
execute_process(COMMAND ${TOOL} completion OUTPUT_FILE ${OUT}.new RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "${TOOL} completion failed (${rc})")
endif()
file(RENAME ${OUT}.new ${OUT})
