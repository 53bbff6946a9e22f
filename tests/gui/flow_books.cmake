# Flow books opened by path in the desktop program: a web page with a picture beside it, and an EPUB.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_flow_books flow_books.test.mjs)
endif()
