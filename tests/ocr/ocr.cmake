# Tests of the OCR pipeline script (Python, run by Debian's interpreter, which has OCRmyPDF).
add_test(NAME ocr_pipeline_script
  COMMAND /usr/bin/python3 -m unittest -v test_pipeline
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(ocr_pipeline_script PROPERTIES LABELS unit TIMEOUT 300
  ENVIRONMENT "QUILLMAR_PYTHON=/usr/bin/python3;PYTHONDONTWRITEBYTECODE=1")
