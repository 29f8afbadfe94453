# abi.msvc_link: quelvorlib.lib as a Visual C++ user links it. A C program
# compiled for the MSVC ABI by clang, freestanding, and linked by lld-link
# with /nodefaultlib against quelvorlib.lib and an import library of the three
# kernel32 functions it needs (made here by llvm-dlltool), runs under Wine
# beside the DLL.
find_program(QUELVOR_CLANG NAMES clang clang-16 clang-15 clang-14)
find_program(QUELVOR_LLD_LINK NAMES lld-link lld-link-16 lld-link-15 lld-link-14)
if(NOT QUELVOR_MSVC_IMPLIB OR NOT QUELVOR_CLANG OR NOT QUELVOR_LLD_LINK)
  message(STATUS "clang, lld-link or llvm-dlltool missing: no test of quelvorlib.lib")
  return()
endif()
set(qv_dir ${PROJECT_BINARY_DIR}/msvc-link)
# Beside quelvorlib.dll, where the loader looks first.
set(qv_exe ${PROJECT_BINARY_DIR}/abi_msvc_link.exe)
file(WRITE ${qv_dir}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess\n    GetStdHandle\n    WriteFile\n")
add_custom_command(OUTPUT ${qv_dir}/kernel32.lib
  COMMAND ${QUELVOR_LLVM_DLLTOOL} -m i386:x86-64 -d ${qv_dir}/kernel32.def -l ${qv_dir}/kernel32.lib
  DEPENDS ${qv_dir}/kernel32.def VERBATIM)
add_custom_command(OUTPUT ${qv_dir}/msvc_link.obj
  COMMAND ${QUELVOR_CLANG} --target=x86_64-pc-windows-msvc -ffreestanding -fno-stack-protector -O1
    -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}/include -c ${CMAKE_CURRENT_SOURCE_DIR}/abi/windows/msvc_link.c
    -o ${qv_dir}/msvc_link.obj
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/abi/windows/msvc_link.c ${PROJECT_SOURCE_DIR}/include/quelvor.h VERBATIM)
add_custom_command(OUTPUT ${qv_exe}
  COMMAND ${QUELVOR_LLD_LINK} /nologo /entry:msvc_main /subsystem:console /nodefaultlib /out:${qv_exe}
    ${qv_dir}/msvc_link.obj ${QUELVOR_MSVC_IMPLIB} ${qv_dir}/kernel32.lib
  DEPENDS ${qv_dir}/msvc_link.obj ${qv_dir}/kernel32.lib ${QUELVOR_MSVC_IMPLIB} VERBATIM)
add_custom_target(abi_msvc_link ALL DEPENDS ${qv_exe})
add_dependencies(abi_msvc_link quelvor_msvc_implib quelvor)
add_test(NAME abi.msvc_link COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${qv_exe})
set_tests_properties(abi.msvc_link PROPERTIES LABELS abi PASS_REGULAR_EXPRESSION
  "^ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r?\nDecryption error \\(DECRYPT_ERROR\\)\r?\nall checks passed")
