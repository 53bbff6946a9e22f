# OCR from the page in the desktop program, with the real pipeline: scan check after import, toast, badge,
# the OCR'd copy opened and searched, the long-job question and a cancel.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_ocr_page ocr_page.test.mjs)
endif()
