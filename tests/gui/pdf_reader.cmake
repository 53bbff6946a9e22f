# PDF books in the desktop program: pdf.js, its module worker and its character maps come from the app's
# own assets in WebKitGTK.
if(QM_TEST_HOOKS)
  qm_gui_test(gui_pdf_reader pdf_reader.test.mjs)
endif()
