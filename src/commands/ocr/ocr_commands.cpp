// The OCR command bodies on the running host's surroundings.
#include "commands/commands.h"
#include "commands/ocr/ocr_locate.h"
#include "commands/ocr/ocr_probe.h"
#include "commands/ocr/ocr_runner.h"

namespace qm::ocr {

// Runs the probe on the host's surroundings, including the app's resource folder.
nlohmann::ordered_json ocr_probe(AppHandle& app) { return run_probe(host_env(&app)); }

// Starts a run with the shared task registry and the host's surroundings.
Result<std::string, std::string> ocr_start(AppHandle& app, const std::shared_ptr<OcrTaskRegistry>& state,
                                           const StartArgs& args) {
  return start_run(app, state, host_env(&app), args);
}

bool ocr_cancel(OcrTaskRegistry& state, const std::string& task_id) { return cancel_run(state, task_id); }

// Output paths depend only on the data folder and the book id, so no app handle is needed.
std::optional<std::string> ocr_output_path(const std::string& book_id) {
  return output_path_if_done(host_env(nullptr), book_id);
}

// Removes the book's PDF and its .json file; true only when the PDF itself was removed.
bool ocr_discard(const std::string& book_id) { return discard_output(host_env(nullptr), book_id); }

}  // namespace qm::ocr
