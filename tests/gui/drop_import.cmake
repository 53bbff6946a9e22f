# Files dragged from another program onto the desktop window: imported, then opened.
if(QM_TEST_HOOKS)
  add_executable(qm_drag_source ${CMAKE_SOURCE_DIR}/tests/support/drag_source.c)
  target_link_libraries(qm_drag_source PRIVATE PkgConfig::GTKWEB)
  qm_gui_test(gui_drop_import drop_import.test.mjs)
  set_property(TEST gui_drop_import APPEND PROPERTY ENVIRONMENT "QM_DRAG_SOURCE=$<TARGET_FILE:qm_drag_source>")
endif()
