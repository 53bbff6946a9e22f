# The AI study dock beside the reader in the desktop window.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_study_dock study_dock.test.mjs)
endif()
