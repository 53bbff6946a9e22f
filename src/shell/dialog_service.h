// Native file and message dialogs, as the dialog plugin and the page's alert/confirm use them.
// The desktop implementation is GTK (dialog_service_gtk.cpp); tests script the answers.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots, e.g. "md"
};

struct OpenDialogOptions {
  std::string title;
  std::string default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

struct SaveDialogOptions {
  std::string title;
  std::string default_path;  // a folder, a file name, or a full path
  std::vector<FileFilter> filters;
};

enum class MessageKind { Info, Warning, Error };

struct MessageDialogOptions {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  std::string ok_label;      // empty: the usual "确定"
  std::string cancel_label;  // empty: no cancel button
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // The chosen paths; empty when cancelled.
  virtual void open(const OpenDialogOptions& o, std::function<void(std::vector<std::string>)> done) = 0;
  // The chosen file; nothing when cancelled.
  virtual void save(const SaveDialogOptions& o, std::function<void(std::optional<std::string>)> done) = 0;
  // True for OK.
  virtual void message(const MessageDialogOptions& o, std::function<void(bool)> done) = 0;
  // The page's confirm(): answers before the page's script goes on.
  virtual bool confirm_now(const std::string& message) = 0;
  // The page's alert(): shown without making the page wait.
  virtual void alert_now(const std::string& message) = 0;
};

// A DialogService that answers from a script instead of asking anyone: a JSON array of
// {"dialog": "open"|"save"|"message"|"confirm"|"alert", "answer": ..., "delayMs": n}, used in
// order. open answers a path list (or null), save a path (or null), message/confirm a boolean.
// Calls beyond the script, or of another kind than the next answer, count as cancelled and leave
// the script where it was. Every
// call is recorded ({"dialog", "options"}) and, when a log file is given, appended to it as a line.
class ScriptedDialogs : public DialogService {
 public:
  using Scheduler = std::function<void(unsigned ms, std::function<void()>)>;
  ScriptedDialogs(nlohmann::json script, Scheduler schedule, std::string log_file = {});

  void open(const OpenDialogOptions& o, std::function<void(std::vector<std::string>)> done) override;
  void save(const SaveDialogOptions& o, std::function<void(std::optional<std::string>)> done) override;
  void message(const MessageDialogOptions& o, std::function<void(bool)> done) override;
  bool confirm_now(const std::string& message) override;
  void alert_now(const std::string& message) override;

  const std::vector<nlohmann::json>& calls() const { return calls_; }

 private:
  // The next answer if it is for `dialog` (then consumed); null otherwise.
  nlohmann::json next(const char* dialog, nlohmann::json options, unsigned* delay_ms);

  nlohmann::json script_;
  size_t pos_ = 0;
  Scheduler schedule_;
  std::string log_file_;
  std::vector<nlohmann::json> calls_;
};

}  // namespace qm::shell
