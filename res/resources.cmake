# The DLL's resources: the version block (version.rc), the entropy prompt's
# dialog (prompt.rc) and the event-log message table, compiled by windmc from
# messages.mc. Every entry's text must end in CR LF, and windmc keeps the line
# ends of its input, so the input is given CR LF line ends here whatever the
# checkout has.
find_program(QUELVOR_WINDMC NAMES ${QUELVOR_TOOL_PREFIX}windmc windmc REQUIRED)
set(res_out ${PROJECT_BINARY_DIR}/res)
file(READ ${CMAKE_CURRENT_LIST_DIR}/messages.mc mc_text)
string(REPLACE "\r\n" "\n" mc_text "${mc_text}")
string(REPLACE "\n" "\r\n" mc_text "${mc_text}")
file(CONFIGURE OUTPUT ${res_out}/messages.mc CONTENT "${mc_text}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/messages.mc)
add_custom_command(
  OUTPUT ${res_out}/messages.rc ${res_out}/MSG00409.bin
  COMMAND ${QUELVOR_WINDMC} -h ${res_out} -r ${res_out} ${res_out}/messages.mc
  DEPENDS ${res_out}/messages.mc
  COMMENT "Compiling the event-log message table")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/quelvorlib.rc PROPERTIES
  OBJECT_DEPENDS "${res_out}/messages.rc;${res_out}/MSG00409.bin;${CMAKE_CURRENT_LIST_DIR}/version.rc;${CMAKE_CURRENT_LIST_DIR}/prompt.rc;${CMAKE_CURRENT_LIST_DIR}/prompt_dialog.h;${CMAKE_CURRENT_LIST_DIR}/product.h"
  INCLUDE_DIRECTORIES "${res_out};${CMAKE_CURRENT_LIST_DIR}")
set(QUELVOR_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/quelvorlib.rc)

# quelvor.exe's own: its version block and its manifest (tool.rc).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tool.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/tool.manifest;${CMAKE_CURRENT_LIST_DIR}/product.h"
  INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}")
set(QUELVOR_TOOL_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/tool.rc)
