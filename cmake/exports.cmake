# The list of exports is the public header: every function declared with
# QV_API. Both the Linux version script and the Windows module-definition file
# are written from it at configure time, and the export checks compare the
# built library against it, so no second copy of the names is kept by hand.

# Sets out_var to the sorted names of the functions that `header` declares.
function(quelvor_header_exports header out_var)
  file(READ ${header} text)
  # A declaration starts its line with QV_API; the name is the word before "(".
  string(REGEX MATCHALL "\nQV_API[ \t][^;(#]*[ \t\n*]([A-Za-z_][A-Za-z0-9_]*)[ \t\n]*\\(" decls "${text}")
  set(names "")
  foreach(d ${decls})
    string(REGEX REPLACE ".*[ \t\n*]([A-Za-z_][A-Za-z0-9_]*)[ \t\n]*\\($" "\\1" name "${d}")
    list(APPEND names ${name})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  list(LENGTH names n)
  if(n EQUAL 0)
    message(FATAL_ERROR "no exports found in ${header}")
  endif()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# Writes the version script (every export under the node QUELVOR_4, so that a
# process that also loads another library exporting the same names keeps them
# apart; everything else local) and the .def file (the undecorated names).
function(quelvor_write_export_files header map_file def_file dll_name)
  quelvor_header_exports(${header} names)
  set(map "/* Written from the public header by cmake/exports.cmake. */\nQUELVOR_4 {\n  global:\n")
  set(def "; Written from the public header by cmake/exports.cmake.\nLIBRARY ${dll_name}\nEXPORTS\n")
  foreach(name ${names})
    string(APPEND map "    ${name};\n")
    string(APPEND def "    ${name}\n")
  endforeach()
  string(APPEND map "  local:\n    *;\n};\n")
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${map}")
  file(CONFIGURE OUTPUT ${def_file} CONTENT "${def}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()

# Fails, naming the differences, unless `exported` (sorted) holds exactly the
# names in `declared`.
function(quelvor_compare_exports declared exported)
  if(NOT declared STREQUAL exported)
    set(missing ${declared})
    list(REMOVE_ITEM missing ${exported})
    set(extra ${exported})
    list(REMOVE_ITEM extra ${declared})
    message(FATAL_ERROR "exports differ from the header\n declared, not exported: ${missing}\n exported, not declared: ${extra}")
  endif()
endfunction()
