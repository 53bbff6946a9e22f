// Where the OCR pieces are: the pipeline script, a Python interpreter, and each book's output files.
// The lookups take their surroundings as one record so tests can run them on temporary folders.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qm {
class AppHandle;
}

namespace qm::ocr {

struct OcrEnv {
  std::optional<std::filesystem::path> resource_dir;
  std::optional<std::filesystem::path> dev_source_dir;  // set in development builds only
  std::optional<std::filesystem::path> dev_python;      // set in development builds only
  std::filesystem::path data_dir;
  std::function<std::optional<std::string>(const char* name)> getenv;
  // True when `command -V` can be started (found in PATH) and exits with code 0.
  std::function<bool(const std::string& command)> version_ok;
};

// The environment of the running host.
OcrEnv host_env(const AppHandle* app);

std::optional<std::filesystem::path> locate_ocr_script(const OcrEnv& env);
// A full path, or the bare command "python" / "python3".
std::optional<std::string> locate_python(const OcrEnv& env);

// Whether the file system has metadata for the path (links followed).
bool has_metadata(const std::filesystem::path& p);

// Whether a book id can name an output file: not empty, ".", "..", no "/", "\", ":" or control characters.
bool usable_book_id(const std::string& book_id);
// <data>/ocr/<bookId>.pdf; creates the ocr folder (errors ignored). Check usable_book_id first.
std::filesystem::path ocr_output_file(const OcrEnv& env, const std::string& book_id);

std::optional<std::string> output_path_if_done(const OcrEnv& env, const std::string& book_id);
bool discard_output(const OcrEnv& env, const std::string& book_id);

}  // namespace qm::ocr
