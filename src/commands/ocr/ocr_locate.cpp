/*
 * Finds what an OCR run needs: the pipeline script, a Python interpreter, and the per-book output
 * files under the data folder. Every lookup reads only an OcrEnv. host_env fills one from the
 * app's resource folder, build-time macros, the data folder, the process environment and a real -V
 * check, so the search order can also be exercised with other values.
 */
#include "commands/ocr/ocr_locate.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "commands/ocr/child_process.h"
#include "lib/app_handle.h"
#include "lib/data_dir.h"
#include "lib/unicode_text.h"

namespace qm::ocr {
namespace fs = std::filesystem;

namespace {

bool real_version_ok(const std::string& command) {
  proc::SpawnOptions options;
  options.search_path = true;
  // Runs "<command> -V" through PATH with its output discarded; a command that fails to spawn
  // counts as unusable, as do a timeout, a signal and a nonzero exit.
  auto run = proc::run_collect({command, "-V"}, options, std::chrono::seconds(10));
  return run && !run.value().timed_out && !run.value().status.signaled && run.value().status.code == 0;
}

std::optional<std::string> python_from_settings(const fs::path& data_dir) {
  std::ifstream in(data_dir / "ocr.json", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions turns malformed JSON into a discarded value, which the object check
  // then rejects.
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  auto it = doc.find("python");
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  std::string path = it->get<std::string>();
  // E.g. {"python": "/opt/py/bin/python3"} is used only if that path exists; an empty string or
  // another JSON type falls through to the next source.
  if (path.empty() || !has_metadata(path)) return std::nullopt;
  return path;
}

}  // namespace

bool has_metadata(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

OcrEnv host_env(const AppHandle* app) {
  OcrEnv env;
  if (app) env.resource_dir = app->resource_dir();
#ifdef QM_DEV_SOURCE_DIR
  env.dev_source_dir = fs::path(QM_DEV_SOURCE_DIR);
#endif
#ifdef QM_DEV_PYTHON
  env.dev_python = fs::path(QM_DEV_PYTHON);
#endif
  env.data_dir = data_dir();
  env.getenv = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  };
  env.version_ok = real_version_ok;
  return env;
}

std::optional<fs::path> locate_ocr_script(const OcrEnv& env) {
  // The installed resource folder wins over the development source tree; each is tried as
  // <base>/ocr/ocr_pipeline.py.
  for (const auto& base : {env.resource_dir, env.dev_source_dir}) {
    if (!base || base->empty()) continue;
    fs::path candidate = *base / "ocr" / "ocr_pipeline.py";
    if (has_metadata(candidate)) return candidate;
  }
  return std::nullopt;
}

// Order: QUILLMAR_PYTHON, a bundled ocr/python.exe or ocr/python, the "python" entry of ocr.json,
// "python" then "python3" through PATH, and last the development interpreter. Every returned path
// exists; the PATH hits come back as bare command names.
std::optional<std::string> locate_python(const OcrEnv& env) {
  if (env.getenv) {
    if (auto v = env.getenv("QUILLMAR_PYTHON"); v && !v->empty() && text::is_valid_utf8(*v) && has_metadata(*v)) return *v;
  }
  if (env.resource_dir && !env.resource_dir->empty()) {
    for (const char* name : {"python.exe", "python"}) {
      fs::path candidate = *env.resource_dir / "ocr" / name;
      if (has_metadata(candidate)) return candidate.string();
    }
  }
  if (auto configured = python_from_settings(env.data_dir)) return configured;
  if (env.version_ok) {
    for (const char* command : {"python", "python3"}) {
      if (env.version_ok(command)) return std::string(command);
    }
  }
  if (env.dev_python && has_metadata(*env.dev_python)) return env.dev_python->string();
  return std::nullopt;
}

bool usable_book_id(const std::string& book_id) {
  if (book_id.empty() || book_id == "." || book_id == "..") return false;
  // Bytes are compared unsigned, so UTF-8 bytes from 0x80 up pass, while separators are refused so
  // the id cannot leave the ocr folder, e.g. "a/b" fails.
  for (unsigned char c : book_id) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return text::is_valid_utf8(book_id);
}

fs::path ocr_output_file(const OcrEnv& env, const std::string& book_id) {
  fs::path folder = env.data_dir / "ocr";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder / (book_id + ".pdf");
}

std::optional<std::string> output_path_if_done(const OcrEnv& env, const std::string& book_id) {
  if (!usable_book_id(book_id)) return std::nullopt;
  fs::path pdf = ocr_output_file(env, book_id);
  // Done means something exists at the PDF path; its type and content are not checked.
  if (!has_metadata(pdf)) return std::nullopt;
  return pdf.string();
}

bool discard_output(const OcrEnv& env, const std::string& book_id) {
  if (!usable_book_id(book_id)) return false;
  fs::path pdf = ocr_output_file(env, book_id);
  bool removed = false;
  std::error_code ec;
  // True only when a PDF was there and was removed; the <id>.pdf.json file beside it is removed
  // either way, and that result is ignored.
  if (has_metadata(pdf)) removed = fs::remove(pdf, ec) && !ec;
  fs::remove(fs::path(pdf.string() + ".json"), ec);
  return removed;
}

}  // namespace qm::ocr
