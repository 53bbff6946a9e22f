// The host's data folder: the book file index "quillmar.sqlite", the OCR output folder "ocr" and "ocr.json".
// On Linux it is ~/.quillmar (tests point HOME at a temporary folder).
#pragma once
#include <filesystem>

namespace qm {

std::filesystem::path data_dir();

}  // namespace qm
