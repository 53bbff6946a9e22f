# Desktop services under Xvfb: single instance, tray, close to tray, window state, book commands.
if(QM_TEST_HOOKS)
  add_test(NAME gui_desktop_services
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/kit/run-under-xvfb.sh node --test --test-reporter=spec
            ${CMAKE_CURRENT_LIST_DIR}/desktop_services.test.mjs)
  set_tests_properties(gui_desktop_services PROPERTIES LABELS gui TIMEOUT 240
    ENVIRONMENT "QM_BINARY=$<TARGET_FILE:quillmar>")
endif()
