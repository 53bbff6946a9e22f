# The page's window.open in the desktop program: web addresses go to the default browser, a blank
# window opens as a popup.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_window_open window_open.test.mjs)
endif()
