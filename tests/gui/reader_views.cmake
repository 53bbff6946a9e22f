# The reader's curl, spread and strip in the desktop window: the X screen shows what they paint.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_reader_views reader_views.test.mjs)
endif()
