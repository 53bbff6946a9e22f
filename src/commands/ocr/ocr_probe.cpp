/*
 * Decides whether OCR can run by locating the pipeline script and a Python interpreter, running
 * the script with --probe under a timeout, and reading its stdout. run_probe handles the locate
 * and spawn steps, then hands the captured output to probe_reply_from_output, which takes the
 * first line starting with '{' as the script's JSON reply. Both paths build their answer through
 * record, so every outcome, failed or not, has the same six members in the same order.
 */
#include "commands/ocr/ocr_probe.h"

#include <sstream>

#include "commands/ocr/child_process.h"
#include "lib/unicode_text.h"

namespace qm::ocr {
namespace {

using Json = nlohmann::ordered_json;

Json record(const std::string& engine, const std::string& python, const std::string& version,
            const std::string& detail, const std::string& script) {
  Json r;
  // available is derived from engine alone, so a caller that passes "none" gets false whatever the
  // other fields hold.
  r["available"] = engine != "none";
  r["engine"] = engine;
  r["python"] = python;
  r["version"] = version;
  r["detail"] = detail;
  r["script"] = script;
  return r;
}

bool is_true(const Json& engines, const char* name) {
  auto it = engines.find(name);
  // A missing key, a non-boolean such as 1 or "yes", and false all count as not available.
  return it != engines.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Json probe_reply_from_output(const std::string& python, const std::string& script, const std::string& out,
                             const std::string& err) {
  std::istringstream lines(text::utf8_lossy(out));
  std::string line;
  Json reply;
  bool found = false;
  // Only the first line that starts with '{' after trimming is parsed; later lines are ignored
  // even when this one fails to parse.
  while (std::getline(lines, line)) {
    auto trimmed = text::trim_unicode_space(line);
    if (!trimmed.empty() && trimmed.front() == '{') {
      // A non-throwing parse turns bad JSON into a discarded value, which then fails the is_object
      // test below.
      reply = Json::parse(trimmed, nullptr, false);
      found = true;
      break;
    }
  }
  if (!found || !reply.is_object()) {
    // With no usable reply, the first 160 code points of stderr explain why.
    return record("none", python, "", "探测脚本无有效输出：" + text::first_code_points(text::utf8_lossy(err), 160),
                  script);
  }
  std::string engine = "none";
  auto engines = reply.find("engines");
  if (engines != reply.end() && engines->is_object()) {
    // paddle wins when both engines report true.
    if (is_true(*engines, "paddle")) engine = "paddle";
    else if (is_true(*engines, "tesseract")) engine = "tesseract";
  }
  std::string version;
  if (auto v = reply.find("python"); v != reply.end() && v->is_string()) version = v->get<std::string>();
  std::string detail = engine != "none" ? "引擎 " + engine + " 可用"
                                        : "已找到 Python，但没有 OCR 引擎：pip install paddlepaddle paddleocr";
  return record(engine, python, version, detail, script);
}

Json run_probe(const OcrEnv& env, std::chrono::milliseconds timeout) {
  auto script = locate_ocr_script(env);
  if (!script) return record("none", "", "", "找不到 ocr_pipeline.py（打包资源缺失）", "");
  auto python = locate_python(env);
  if (!python) return record("none", "", "", "未找到 Python 解释器：可设置环境变量 QUILLMAR_PYTHON", script->string());

  proc::SpawnOptions options;
  // A bare name such as python3 is looked up on PATH; anything containing a slash is run as given.
  options.search_path = python->find('/') == std::string::npos;
  options.capture_stdout = true;
  options.capture_stderr = true;
  auto run = proc::run_collect({*python, script->string(), "--probe"}, options, timeout);
  if (!run) return record("none", *python, "", "无法启动 Python：" + run.error(), script->string());
  return probe_reply_from_output(*python, script->string(), run.value().out, run.value().err);
}

}  // namespace qm::ocr
