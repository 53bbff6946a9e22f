# Plugin services in the running program: permissions, files, dialogs, links, downloads, updater, secrets.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_shell_services shell_services.test.mjs)
endif()
