# The entropy dialog of quelvorlib.dll under Wine on a virtual display, driven
# by synthetic input: prompt_dialog.sh runs prompt_dialog_probe.exe (linked
# to the DLL, whose resources hold the dialog) and leaves the probe's log and
# the screenshots in rng-prompt-dialog/ of the build's tests directory. On
# the same display it first runs the window sweep of test_platform.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_executable(prompt_dialog_probe ${CMAKE_CURRENT_LIST_DIR}/prompt_dialog_probe.cpp)
  target_link_libraries(prompt_dialog_probe PRIVATE quelvor comctl32)
  add_test(NAME rng.prompt_dialog
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/prompt_dialog.sh $<TARGET_FILE:prompt_dialog_probe>
      $<TARGET_FILE_DIR:quelvor> ${CMAKE_CURRENT_BINARY_DIR}/rng-prompt-dialog ${PROJECT_SOURCE_DIR}/scripts
      $<TARGET_FILE:test_platform>)
  # 77: no X server could be started here.
  set_tests_properties(rng.prompt_dialog PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS test_rng)
endif()
