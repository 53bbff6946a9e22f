/*
 * Answers dialog requests from a JSON script instead of showing windows. Each request is recorded
 * and optionally logged, then matched against the next unconsumed script entry. The entry's answer
 * reaches the caller through the injected scheduler after the entry's delay. A request of the
 * wrong kind gets no answer and leaves the entry in place.
 */
#include <fstream>

#include "shell/dialog_service.h"

namespace qm::shell {

using nlohmann::json;

namespace {
json filters_json(const std::vector<FileFilter>& filters) {
  json out = json::array();
  for (const auto& f : filters) out.push_back({{"name", f.name}, {"extensions", f.extensions}});
  return out;
}
}  // namespace

// A non-array script counts as empty, so every request falls back to its caller's default answer.
ScriptedDialogs::ScriptedDialogs(json script, Scheduler schedule, std::string log_file)
    : script_(script.is_array() ? std::move(script) : json::array()),
      schedule_(std::move(schedule)),
      log_file_(std::move(log_file)) {}

json ScriptedDialogs::next(const char* dialog, json options, unsigned* delay_ms) {
  json call = {{"dialog", dialog}, {"options", std::move(options)}};
  calls_.push_back(call);
  // One JSON line is appended per request, even after the script has run out.
  if (!log_file_.empty()) std::ofstream(log_file_, std::ios::app) << call.dump() << "\n";
  if (delay_ms != nullptr) *delay_ms = 0;
  if (pos_ >= script_.size()) return nullptr;
  const json& entry = script_[pos_];
  // A mismatch does not advance pos_, so the script waits on that entry. With [confirm, alert] and
  // an alert asked first, the alert gets null and the confirm entry still waits.
  if (!entry.is_object() || entry.value("dialog", "") != dialog) return nullptr;
  ++pos_;
  if (delay_ms != nullptr) *delay_ms = entry.value("delayMs", 0u);
  // A missing answer yields null, which each caller maps to its own default.
  return entry.value("answer", json());
}

void ScriptedDialogs::open(const OpenDialogOptions& o, std::function<void(std::vector<std::string>)> done) {
  unsigned delay = 0;
  const json a = next("open",
                      {{"title", o.title}, {"defaultPath", o.default_path}, {"filters", filters_json(o.filters)},
                       {"multiple", o.multiple}, {"directory", o.directory}},
                      &delay);
  std::vector<std::string> paths;
  if (a.is_string()) paths.push_back(a.get<std::string>());
  if (a.is_array()) {
    for (const auto& p : a) {
      if (p.is_string()) paths.push_back(p.get<std::string>());
    }
  }
  schedule_(delay, [done = std::move(done), paths = std::move(paths)] { done(paths); });
}

void ScriptedDialogs::save(const SaveDialogOptions& o, std::function<void(std::optional<std::string>)> done) {
  unsigned delay = 0;
  const json a = next("save", {{"title", o.title}, {"defaultPath", o.default_path}, {"filters", filters_json(o.filters)}},
                      &delay);
  std::optional<std::string> path;
  if (a.is_string()) path = a.get<std::string>();
  schedule_(delay, [done = std::move(done), path = std::move(path)] { done(path); });
}

void ScriptedDialogs::message(const MessageDialogOptions& o, std::function<void(bool)> done) {
  unsigned delay = 0;
  const json a = next("message",
                      {{"title", o.title}, {"message", o.message}, {"okLabel", o.ok_label}, {"cancelLabel", o.cancel_label}},
                      &delay);
  // Without a boolean answer, a box with no cancel label counts as OK and a two-button box as
  // cancelled.
  const bool ok = a.is_boolean() ? a.get<bool>() : o.cancel_label.empty();
  schedule_(delay, [done = std::move(done), ok] { done(ok); });
}

bool ScriptedDialogs::confirm_now(const std::string& message) {
  const json a = next("confirm", {{"message", message}}, nullptr);
  return a.is_boolean() && a.get<bool>();
}

void ScriptedDialogs::alert_now(const std::string& message) { next("alert", {{"message", message}}, nullptr); }

}  // namespace qm::shell
