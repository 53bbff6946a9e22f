# Desktop shell tests: the real program under Xvfb, driven through WebKitWebDriver.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_shell_smoke shell_smoke.test.mjs)
endif()

# Without a display the program ends at once with exit code 101 and "Failed to setup app: ".
add_test(NAME gui_no_display
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    HOME=${CMAKE_BINARY_DIR}/gui-no-display XDG_DATA_HOME=${CMAKE_BINARY_DIR}/gui-no-display/data
    XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/gui-no-display/cache XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/gui-no-display/config
    ${CMAKE_CURRENT_LIST_DIR}/kit/expect-exit.sh 101 "Failed to setup app: " $<TARGET_FILE:quillmar>)
set_tests_properties(gui_no_display PROPERTIES LABELS gui TIMEOUT 60)
