# The library in the desktop program: a book imported by path stays on the shelf across a restart.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_library_import library_import.test.mjs)
endif()
