# The page's application shell in the desktop program under Xvfb.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_app_shell app_shell.test.mjs)
endif()
