# Notes to other tools in the desktop program: an Obsidian vault written through the folder dialog, a
# folder outside the user's folders refused, and Notion pages pushed to a loopback stand-in.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_notes_export notes_export.test.mjs)
endif()
