# Name clashes with OpenSSL's libcrypto, which also exports SHA1_Init and
# MD5_Init: programs linked against both libraries in either order, and both
# libraries loaded with dlopen in either order and scope, must reach each
# library's own functions.
#
# Each linked program names both versions of SHA1_Init and MD5_Init
# (SHA1_Init@QUELVOR_4 and SHA1_Init@OPENSSL_3.0.0). GNU ld cannot link that:
# it merges the two references into one, or, with libcrypto first on the link
# line, refuses quelvor's version. gold and lld keep them apart, so the linked
# programs use one of those; without either, only the dlopen tests run.
find_package(OpenSSL COMPONENTS Crypto)
if(NOT TARGET OpenSSL::Crypto)
  message(STATUS "libcrypto not found: no name-clash tests")
  return()
endif()

# The version node of libcrypto's SHA1_Init, so that the programs can name it.
find_program(QUELVOR_NM NAMES nm REQUIRED)
execute_process(COMMAND ${QUELVOR_NM} -D --defined-only --with-symbol-versions ${OPENSSL_CRYPTO_LIBRARY}
  OUTPUT_VARIABLE clash_crypto_symbols RESULT_VARIABLE clash_nm_rc ERROR_QUIET)
string(REGEX MATCH " SHA1_Init@@([A-Za-z0-9_.]+)" clash_match "${clash_crypto_symbols}")
if(NOT clash_nm_rc EQUAL 0 OR NOT clash_match)
  message(STATUS "libcrypto has no versioned SHA1_Init: no name-clash tests")
  return()
endif()
set(clash_crypto_node ${CMAKE_MATCH_1})

set(clash_dir ${CMAKE_CURRENT_SOURCE_DIR}/abi)

include(CheckLinkerFlag)
check_linker_flag(C -fuse-ld=lld QUELVOR_LINKER_LLD)
if(NOT QUELVOR_LINKER_LLD)
  check_linker_flag(C -fuse-ld=gold QUELVOR_LINKER_GOLD)
endif()
if(QUELVOR_LINKER_LLD)
  set(clash_linker -fuse-ld=lld)
elseif(QUELVOR_LINKER_GOLD)
  set(clash_linker -fuse-ld=gold)
else()
  message(STATUS "neither lld nor gold: no linked name-clash tests")
endif()

# The same program twice, with the two libraries in opposite link order.
if(clash_linker)
  foreach(first quelvor crypto)
    add_executable(abi_clash_${first}_first ${clash_dir}/clash_link_main.c ${clash_dir}/clash_link_quelvor.c
      ${clash_dir}/clash_link_crypto.c ${clash_dir}/clash_check.c)
    target_compile_definitions(abi_clash_${first}_first PRIVATE CLASH_CRYPTO_NODE="${clash_crypto_node}")
    target_link_options(abi_clash_${first}_first PRIVATE ${clash_linker})
    if(first STREQUAL quelvor)
      target_link_libraries(abi_clash_${first}_first PRIVATE quelvor OpenSSL::Crypto ${CMAKE_DL_LIBS})
    else()
      target_link_libraries(abi_clash_${first}_first PRIVATE OpenSSL::Crypto quelvor ${CMAKE_DL_LIBS})
    endif()
    add_test(NAME abi.clash.link_${first}_first COMMAND abi_clash_${first}_first ${first})
    set_tests_properties(abi.clash.link_${first}_first PROPERTIES LABELS abi)
  endforeach()
endif()

add_executable(abi_clash_dlopen ${clash_dir}/clash_dlopen.c ${clash_dir}/clash_check.c)
target_link_libraries(abi_clash_dlopen PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(abi_clash_dlopen quelvor)
foreach(order quelvor-first crypto-first)
  foreach(scope local global)
    add_test(NAME abi.clash.dlopen_${order}_${scope}
      COMMAND abi_clash_dlopen $<TARGET_FILE:quelvor> $<TARGET_FILE:OpenSSL::Crypto> ${order} ${scope})
    set_tests_properties(abi.clash.dlopen_${order}_${scope} PROPERTIES LABELS abi)
  endforeach()
endforeach()
