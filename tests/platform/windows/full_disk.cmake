# The full-disk cases of test_platform under Wine, on a small tmpfs that
# full_disk.sh mounts and names to the program (skipped where it cannot).
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME platform.full_disk
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/full_disk.sh ${PROJECT_SOURCE_DIR}/scripts/wine-run
      ${PROJECT_BINARY_DIR}/wineprefix $<TARGET_FILE:test_platform>)
  # 77: no small file system could be mounted here.
  set_tests_properties(platform.full_disk PROPERTIES SKIP_RETURN_CODE 77 LABELS test_platform)
endif()
