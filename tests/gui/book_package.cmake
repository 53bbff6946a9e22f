# A single-book package imported through the desktop program's native dialog.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_book_package book_package.test.mjs)
endif()
