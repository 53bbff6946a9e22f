// The contract with the pipeline script: its command line, and the JSON lines it prints turned into
// the page's OCR events.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"

namespace qm::ocr {

// Everything after the interpreter and the script: --in, --out, --dpi, [--max-pages], [--resume], [--engine].
std::vector<std::string> build_ocr_args(const StartArgs& args, const std::string& out_path);

struct OcrEvent {
  std::string name;  // "ocr:progress", "ocr:warn", "ocr:error" or "ocr:done"
  nlohmann::ordered_json payload;
  bool terminal = false;
};

// One line of the script's output (its line feed may still be attached) -> the event it stands for.
std::optional<OcrEvent> parse_ocr_line(std::string_view line, const std::string& task_id);

nlohmann::ordered_json issue_payload(const std::string& task_id, const std::string& code, const std::string& message);

}  // namespace qm::ocr
