# The OCR and export commands in the running app, with a fake OCR pipeline (after shell.cmake's helper).
if(COMMAND qm_gui_test)
  qm_gui_test(gui_ocr_export ocr_export.test.mjs)
endif()
