# The mind map over the reader in the desktop window: opening, real pointer input, an XMind export.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_mind_map mind_map.test.mjs)
endif()
