# Desktop services under Xvfb: single instance, tray, close to tray, window state, book commands.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_desktop_services desktop_services.test.mjs)
endif()
