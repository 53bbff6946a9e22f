# Reader controls in the desktop window: the settings drawer, focus mode, the shortcuts card and Escape.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_reader_controls reader_controls.test.mjs)
endif()
