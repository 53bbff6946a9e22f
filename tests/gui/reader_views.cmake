# The page curl in the desktop window: the X screen shows the page turning.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_reader_views reader_views.test.mjs)
endif()
