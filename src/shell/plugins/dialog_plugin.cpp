/*
 * Builds the three dialog plugin commands on a DialogService. Open and save read their options
 * leniently, so missing or mistyped fields become empty text, false or no filters; message is
 * wrapped in checked and reads its arguments with arg. Chosen paths are granted before the reply
 * goes out. Saves pass through a SaveQueue, so only one save dialog is open at a time.
 */
#include "shell/plugins/dialog_plugin.h"

#include <deque>
#include <mutex>

#include "shell/save_dialog_grants.h"

namespace qm::shell {

namespace {

Json options_of(const PluginRequest& req) {
  const auto it = req.args.find("options");
  // A missing or non-object "options" gives an empty object, so every later lookup falls back to
  // its default.
  return it != req.args.end() && it->is_object() ? *it : Json::object();
}

std::string text(const Json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const Json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

std::vector<FileFilter> filters(const Json& o) {
  std::vector<FileFilter> out;
  const auto it = o.find("filters");
  if (it == o.end() || !it->is_array()) return out;
  for (const auto& f : *it) {
    if (!f.is_object()) continue;
    FileFilter filter{text(f, "name"), {}};
    if (const auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
      for (const auto& e : *ext) {
        // an empty extension would make the pattern "*.", which hides every file
        if (e.is_string() && !e.get<std::string>().empty()) filter.extensions.push_back(e.get<std::string>());
      }
    }
    // a filter that matches nothing is left out
    if (!filter.extensions.empty()) out.push_back(std::move(filter));
  }
  return out;
}

MessageKind kind_of(const std::string& k) {
  if (k == "warning") return MessageKind::Warning;
  if (k == "error") return MessageKind::Error;
  return MessageKind::Info;
}

// One save dialog at a time: a request made while one is open (several files saved at once) waits
// until that one has closed.
class SaveQueue : public std::enable_shared_from_this<SaveQueue> {
 public:
  using Job = std::function<void(std::function<void()> finished)>;

  void run(Job job) {
    {
      std::lock_guard lock(mu_);
      if (busy_) {
        waiting_.push_back(std::move(job));
        return;
      }
      busy_ = true;
    }
    start(std::move(job));
  }

 private:
  void start(Job job) {
    // The callback holds a shared_ptr that keeps the queue alive; a job that never calls it leaves
    // busy_ set and every later save waiting.
    job([self = shared_from_this()] { self->finished(); });
  }

  void finished() {
    Job next;
    {
      // Passes busy_ straight to the next job instead of clearing it, so a new run cannot start in
      // between.
      std::lock_guard lock(mu_);
      if (waiting_.empty()) {
        busy_ = false;
        return;
      }
      next = std::move(waiting_.front());
      waiting_.pop_front();
    }
    start(std::move(next));
  }

  std::mutex mu_;
  bool busy_ = false;
  std::deque<Job> waiting_;
};

}  // namespace

PluginTable dialog_plugin(std::shared_ptr<DialogService> dialogs, SaveDialogGrants& grants, OpenGrants& opened) {
  PluginTable t;
  // opened is captured by reference and must outlive the table. An empty selection replies null,
  // and "multiple" gives an array even for one path.
  t["plugin:dialog|open"] = [dialogs, &opened](PluginRequest req, PluginDone done) {
    const Json o = options_of(req);
    OpenDialogOptions opts{text(o, "title"), text(o, "defaultPath"), filters(o), flag(o, "multiple"), flag(o, "directory")};
    dialogs->open(opts, [done, &opened, multiple = opts.multiple](std::vector<std::string> paths) {
      if (paths.empty()) return done(reply_json(nullptr));
      for (const auto& p : paths) opened.grant(p);
      done(reply_json(multiple ? Json(paths) : Json(paths.front())));
    });
  };
  // One queue per table, shared by every save call through the lambda's copy of the shared_ptr.
  t["plugin:dialog|save"] = [dialogs, &grants, queue = std::make_shared<SaveQueue>()](PluginRequest req, PluginDone done) {
    const Json o = options_of(req);
    SaveDialogOptions opts{text(o, "title"), text(o, "defaultPath"), filters(o)};
    queue->run([dialogs, &grants, opts, done](std::function<void()> finished) {
      dialogs->save(opts, [done, &grants, finished](std::optional<std::string> path) {
        if (path) grants.grant(*path);
        done(path ? reply_json(*path) : reply_json(nullptr));
        // Called after done, so the next waiting dialog opens only once this reply is handed on.
        finished();
      });
    });
  };
  t["plugin:dialog|message"] = checked([dialogs](PluginRequest req, PluginDone done) {
    MessageDialogOptions opts{arg_or<std::string>(req, "message", "title", ""), arg<std::string>(req, "message", "message"),
                              kind_of(arg_or<std::string>(req, "message", "kind", "info")),
                              arg_or<std::string>(req, "message", "okLabel", ""),
                              arg_or<std::string>(req, "message", "cancelLabel", "")};
    dialogs->message(opts, [done](bool ok) { done(reply_json(ok)); });
  });
  return t;
}

}  // namespace qm::shell
