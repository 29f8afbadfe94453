# The constant-time check: ct_check runs the AES, AES_ and GHASH engines (the
# hardware paths, and again the portable ones), the
# tag and key-wrap comparisons, the MACs and the unpadding with their secrets
# marked undefined under valgrind's memcheck, which then reports every branch
# and every memory address that depends on a secret. Linux only; skipped with
# a message when valgrind is missing, under a sanitizer (which memcheck cannot
# run); the check of the hardware paths is skipped on a processor without
# AES-NI and PCLMULQDQ.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(QUELVOR_VALGRIND valgrind)
  set(ct_skip "")
  if(QUELVOR_SANITIZE)
    set(ct_skip "the constant-time check does not run under a sanitizer (${QUELVOR_SANITIZE})")
  elseif(NOT QUELVOR_VALGRIND OR NOT QUELVOR_MEMCHECK_INCLUDE)
    set(ct_skip "valgrind (with valgrind/memcheck.h) is missing: the constant-time check is skipped")
  endif()
  if(ct_skip)
    add_test(NAME ct.memcheck COMMAND sh -c "echo '${ct_skip}'; exit 77")
  else()
    add_executable(ct_check ${CMAKE_CURRENT_LIST_DIR}/ct_check.cpp)
    target_include_directories(ct_check PRIVATE ${PROJECT_SOURCE_DIR}/src ${QUELVOR_PLATFORM_DIR})
    target_link_libraries(ct_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quelvor_static>")
    # Any memcheck report fails the check; QUELVOR_CPU is unset so that the
    # hardware paths run.
    add_test(NAME ct.memcheck COMMAND ${QUELVOR_VALGRIND} --tool=memcheck --error-exitcode=1 --leak-check=no
      --track-origins=yes --num-callers=30 $<TARGET_FILE:ct_check>)
    set_tests_properties(ct.memcheck PROPERTIES ENVIRONMENT_MODIFICATION "QUELVOR_CPU=unset:")
    # The same on the portable engines, which any processor may run.
    add_test(NAME ct.memcheck_portable COMMAND ${QUELVOR_VALGRIND} --tool=memcheck --error-exitcode=1
      --leak-check=no --track-origins=yes --num-callers=30 $<TARGET_FILE:ct_check> --any-engine)
    set_tests_properties(ct.memcheck_portable PROPERTIES ENVIRONMENT_MODIFICATION "QUELVOR_CPU=set:portable"
      LABELS ct TIMEOUT 600)
    # The check of the check: memcheck must report a branch on a marked secret.
    add_test(NAME ct.memcheck_sees_secret_branch COMMAND ${QUELVOR_VALGRIND} --tool=memcheck --error-exitcode=1
      --leak-check=no $<TARGET_FILE:ct_check> --branch-on-secret)
    set_tests_properties(ct.memcheck_sees_secret_branch PROPERTIES LABELS ct WILL_FAIL TRUE)
  endif()
  set_tests_properties(ct.memcheck PROPERTIES LABELS ct SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
