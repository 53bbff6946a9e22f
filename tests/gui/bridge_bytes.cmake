# Large byte replies through the bridge's shared-memory path, under Xvfb.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_bridge_bytes bridge_bytes.test.mjs)
endif()
