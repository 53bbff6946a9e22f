# The page's cloud service in the desktop test build: pointed at a loopback fake.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_cloud_base cloud_base.test.mjs)
endif()
