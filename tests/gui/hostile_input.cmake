# Hostile input through the page's bridge: long paths, deep and huge bodies, book paths outside what
# the user chose.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_hostile_input hostile_input.test.mjs)
endif()
