# Programs as users write them, built against the shared library and run:
#   docs.<page>_<n>   every C block of docs/<page>.md (and of README.md) that
#                     is a whole program (it has a main), extracted at
#                     configure time
#   examples.<name>   the programs in examples/, with the arguments below
# Each runs in a directory of its own, where it may write files.
set(user_programs_dir ${PROJECT_BINARY_DIR}/user-programs)

# Adds the program `target` from `source`, linked against the shared library,
# and in the Windows build with quelvorlib.dll beside it.
function(quelvor_user_program target source)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE quelvor::quelvor Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${user_programs_dir} C_STANDARD 11)
  if(WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quelvor> ${user_programs_dir})
  endif()
endfunction()

file(GLOB doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
list(APPEND doc_pages ${PROJECT_SOURCE_DIR}/README.md)
foreach(page ${doc_pages})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  get_filename_component(page_name ${page} NAME_WE)
  string(REPLACE "-" "_" page_name ${page_name})
  string(TOLOWER ${page_name} page_name)
  file(READ ${page} text)
  set(n 0)
  while(TRUE)
    string(FIND "${text}" "\n```c\n" start)
    if(start EQUAL -1)
      break()
    endif()
    math(EXPR start "${start} + 6")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "\n```" end)
    string(SUBSTRING "${text}" 0 ${end} code)
    string(SUBSTRING "${text}" ${end} -1 text)
    if(NOT code MATCHES "int main\\(")
      continue()
    endif()
    math(EXPR n "${n} + 1")
    set(source ${user_programs_dir}/src/${page_name}_${n}.c)
    # Written only when it changed, so that a new configure builds nothing anew.
    set(old "")
    if(EXISTS ${source})
      file(READ ${source} old)
    endif()
    if(NOT old STREQUAL "${code}\n")
      file(WRITE ${source} "${code}\n")
    endif()
    quelvor_user_program(doc_${page_name}_${n} ${source})
    set(dir ${user_programs_dir}/run/docs.${page_name}_${n})
    file(MAKE_DIRECTORY ${dir})
    add_test(NAME docs.${page_name}_${n} COMMAND doc_${page_name}_${n} WORKING_DIRECTORY ${dir})
    set_tests_properties(docs.${page_name}_${n} PROPERTIES LABELS docs)
  endwhile()
endforeach()

# The examples, run as a user would run them.
foreach(example hash_file encrypt_file gcm_threads random_keys)
  quelvor_user_program(example_${example} ${PROJECT_SOURCE_DIR}/examples/${example}.c)
endforeach()
set(dir ${user_programs_dir}/run/examples)
file(MAKE_DIRECTORY ${dir})
file(WRITE ${dir}/abc.txt "abc")
file(WRITE ${dir}/password.txt "correct horse battery staple\n")
# 200000 bytes and a few more: several 64 KiB pieces and a partial block.
string(REPEAT "The quick brown fox jumps over the lazy dog. " 4445 plain)
file(WRITE ${dir}/plain.txt "${plain}")

add_test(NAME examples.hash_file COMMAND example_hash_file abc.txt WORKING_DIRECTORY ${dir})
set_tests_properties(examples.hash_file PROPERTIES
  PASS_REGULAR_EXPRESSION "^ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  abc.txt")
add_test(NAME examples.encrypt_file.enc COMMAND example_encrypt_file enc password.txt plain.txt plain.enc
  WORKING_DIRECTORY ${dir})
add_test(NAME examples.encrypt_file.dec COMMAND example_encrypt_file dec password.txt plain.enc plain.dec
  WORKING_DIRECTORY ${dir})
add_test(NAME examples.encrypt_file.same COMMAND ${CMAKE_COMMAND} -E compare_files plain.txt plain.dec
  WORKING_DIRECTORY ${dir})
set_tests_properties(examples.encrypt_file.enc PROPERTIES FIXTURES_SETUP encrypted)
set_tests_properties(examples.encrypt_file.dec PROPERTIES FIXTURES_REQUIRED encrypted FIXTURES_SETUP decrypted)
set_tests_properties(examples.encrypt_file.same PROPERTIES FIXTURES_REQUIRED decrypted)
add_test(NAME examples.gcm_threads COMMAND example_gcm_threads 4 2000 WORKING_DIRECTORY ${dir})
set_tests_properties(examples.gcm_threads PROPERTIES PASS_REGULAR_EXPRESSION "2000 messages .*: all authentic")
add_test(NAME examples.random_keys COMMAND example_random_keys WORKING_DIRECTORY ${dir})
set_tests_properties(examples.random_keys PROPERTIES PASS_REGULAR_EXPRESSION "Triple DES key +[0-9A-F]+ \\(no weak part\\)")
set_tests_properties(examples.hash_file examples.encrypt_file.enc examples.encrypt_file.dec
  examples.encrypt_file.same examples.gcm_threads examples.random_keys
  PROPERTIES LABELS examples)
