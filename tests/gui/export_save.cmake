# Saving an export in the desktop program: the save dialog's file, a folder made by the host, the
# fallback folder with numbered names, and a cancel.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_export_save export_save.test.mjs)
endif()
