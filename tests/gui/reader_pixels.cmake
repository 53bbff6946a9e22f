# The reader in the desktop window: the X screen shows what the page painted.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_reader_pixels reader_pixels.test.mjs)
endif()
