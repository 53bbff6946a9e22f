/*
 * Translates the OCR start arguments into the pipeline script's command line, and turns each JSON
 * line the script prints into a named page event. build_ocr_args fills in defaults. parse_ocr_line
 * validates one line and dispatches on its type member, reading each field through unsigned_or and
 * text_or, so a missing or mistyped field falls back to a default instead of failing.
 * progress_payload and issue_payload fix the member order the page receives.
 */
#include "commands/ocr/ocr_protocol.h"

#include "lib/unicode_text.h"

namespace qm::ocr {
namespace {

using Json = nlohmann::ordered_json;

std::uint64_t unsigned_or(const Json& obj, const char* key, std::uint64_t fallback) {
  auto it = obj.find(key);
  // A JSON integer from 0 up; negative, fractional (3.0 included) and oversized numbers are floats or signed.
  if (it == obj.end() || !it->is_number_unsigned()) return fallback;
  return it->get<std::uint64_t>();
}

std::string text_or(const Json& obj, const char* key, const char* fallback) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

Json progress_payload(const std::string& task_id, std::uint64_t page, std::uint64_t total, std::string stage,
                      std::uint64_t lines, std::uint64_t ms) {
  Json p;
  p["taskId"] = task_id;
  p["page"] = page;
  p["total"] = total;
  p["stage"] = std::move(stage);
  p["lines"] = lines;
  p["ms"] = ms;
  return p;
}

}  // namespace

std::vector<std::string> build_ocr_args(const StartArgs& args, const std::string& out_path) {
  // dpi defaults to 200 when absent. Example: dpi unset, maxPages 5, resume unset and engine ""
  // give --in src --out out --dpi 200 --max-pages 5 --resume.
  std::vector<std::string> argv{"--in", args.src_path, "--out", out_path, "--dpi",
                                std::to_string(args.dpi.value_or(200))};
  // A page limit of 0 is treated the same as no limit and adds no flag.
  if (args.max_pages && *args.max_pages != 0) {
    argv.push_back("--max-pages");
    argv.push_back(std::to_string(*args.max_pages));
  }
  // Resume is on unless it is explicitly false.
  if (args.resume.value_or(true)) argv.push_back("--resume");
  if (args.engine && !args.engine->empty()) {
    argv.push_back("--engine");
    argv.push_back(*args.engine);
  }
  return argv;
}

Json issue_payload(const std::string& task_id, const std::string& code, const std::string& message) {
  Json p;
  p["taskId"] = task_id;
  p["code"] = code;
  p["message"] = message;
  return p;
}

std::optional<OcrEvent> parse_ocr_line(std::string_view line, const std::string& task_id) {
  // At most one trailing \n and then one \r are removed, so CRLF output parses too.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // UTF-8 is checked before trimming, and an invalid line is dropped rather than parsed.
  if (!text::is_valid_utf8(line)) return std::nullopt;
  line = text::trim_unicode_space(line);
  if (line.empty() || line.front() != '{') return std::nullopt;
  // The non-throwing parse turns bad JSON into a discarded value, which the object test rejects.
  Json obj = Json::parse(line, nullptr, false);
  if (!obj.is_object()) return std::nullopt;
  auto type_it = obj.find("type");
  if (type_it == obj.end() || !type_it->is_string()) return std::nullopt;
  const std::string type = type_it->get<std::string>();

  if (type == "start") {
    // A start line becomes progress at page 0 with stage "starting" and the script's total.
    return OcrEvent{"ocr:progress", progress_payload(task_id, 0, unsigned_or(obj, "total", 0), "starting", 0, 0)};
  }
  if (type == "progress") {
    return OcrEvent{"ocr:progress",
                    progress_payload(task_id, unsigned_or(obj, "page", 0), unsigned_or(obj, "total", 0),
                                     text_or(obj, "stage", "ocr"), unsigned_or(obj, "lines", 0),
                                     unsigned_or(obj, "ms", 0))};
  }
  if (type == "warn") {
    std::string message = "第 " + std::to_string(unsigned_or(obj, "page", 0)) + " 页识别失败：" +
                          text_or(obj, "message", "");
    return OcrEvent{"ocr:warn", issue_payload(task_id, "PAGE_FAILED", message)};
  }
  if (type == "error") {
    // error and done are the only terminal events; the reader uses this flag to know that the run
    // reported its own end.
    return OcrEvent{"ocr:error", issue_payload(task_id, text_or(obj, "code", "OCR_FAILED"), text_or(obj, "message", "")),
                    true};
  }
  if (type == "done") {
    Json p;
    p["taskId"] = task_id;
    p["out"] = text_or(obj, "out", "");
    p["pages"] = unsigned_or(obj, "pages", 0);
    p["engine"] = text_or(obj, "engine", "");
    auto failed = obj.find("failed");
    // failed is passed through with whatever JSON type the script sent; only its absence is
    // replaced by an empty array.
    p["failed"] = failed == obj.end() ? Json::array() : *failed;
    p["bytesIn"] = unsigned_or(obj, "bytesIn", 0);
    p["bytesOut"] = unsigned_or(obj, "bytesOut", 0);
    auto delta = obj.find("delta");
    // delta accepts any JSON number, signed or fractional, unlike the unsigned counters.
    p["delta"] = delta != obj.end() && delta->is_number() ? delta->get<double>() : 0.0;
    p["ms"] = unsigned_or(obj, "ms", 0);
    return OcrEvent{"ocr:done", std::move(p), true};
  }
  // Unknown types yield no event, as do lines that fail any check above.
  return std::nullopt;
}

}  // namespace qm::ocr
