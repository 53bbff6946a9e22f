# The process plugin's relaunch in the desktop program: a new process takes over.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_relaunch relaunch.test.mjs)
endif()
