# A saved web page imported by path in the desktop program opens with the picture that lies beside it.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_html_book html_book.test.mjs)
endif()
