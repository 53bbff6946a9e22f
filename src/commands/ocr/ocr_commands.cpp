// Placeholder bodies until the OCR runner lands.
#include "commands/commands.h"

namespace qm::ocr {
nlohmann::ordered_json ocr_probe(AppHandle&) {
  return {{"available", false}, {"engines", nlohmann::json::array()}, {"python", nullptr}, {"script", nullptr},
          {"error", "OCR 尚不可用"}};
}
Result<std::string, std::string> ocr_start(AppHandle&, const std::shared_ptr<OcrTaskRegistry>&, const StartArgs&) {
  return fail(std::string("OCR 尚不可用"));
}
bool ocr_cancel(OcrTaskRegistry& state, const std::string& task_id) { return state.take(task_id).has_value(); }
std::optional<std::string> ocr_output_path(const std::string&) { return std::nullopt; }
bool ocr_discard(const std::string&) { return false; }
}  // namespace qm::ocr
