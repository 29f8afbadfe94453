cmake_minimum_required(VERSION 3.24)
# cmake -DOBJDUMP=x86_64-w64-mingw32-objdump "-DFILE=a.dll|b.exe" -P check_dependencies.cmake
# Each PE file imports from system DLLs only (objdump -p), and a program from
# quelvorlib.dll too: no C++ runtime, winpthread or zlib of its own.

# The DLLs that every 64-bit Windows has.
set(system_dlls kernel32.dll advapi32.dll user32.dll gdi32.dll comctl32.dll msvcrt.dll bcrypt.dll ntdll.dll
  version.dll)

function(objdump_lines file out_var)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${file}")
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" files "${FILE}")
foreach(file IN LISTS files)
  objdump_lines(${file} lines)
  set(needed "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
      string(STRIP "${CMAKE_MATCH_1}" dll)
      list(APPEND needed ${dll})
    endif()
  endforeach()
  if(NOT needed)
    message(FATAL_ERROR "no imports found in ${file}")
  endif()
  set(bad "")
  foreach(dll IN LISTS needed)
    string(TOLOWER "${dll}" lower)
    if(NOT lower IN_LIST system_dlls AND NOT (lower STREQUAL "quelvorlib.dll" AND NOT file MATCHES "quelvorlib\\.dll$"))
      list(APPEND bad ${dll})
    endif()
  endforeach()
  if(bad)
    message(FATAL_ERROR "${file} needs DLLs that are not the system's: ${bad}")
  endif()
  message(STATUS "${file}: ${needed}")
endforeach()
