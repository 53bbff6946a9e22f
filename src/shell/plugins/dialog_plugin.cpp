#include "shell/plugins/dialog_plugin.h"

#include "shell/save_dialog_grants.h"

namespace qm::shell {

namespace {

Json options_of(const PluginRequest& req) {
  const auto it = req.args.find("options");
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
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
      }
    }
    out.push_back(std::move(filter));
  }
  return out;
}

MessageKind kind_of(const std::string& k) {
  if (k == "warning") return MessageKind::Warning;
  if (k == "error") return MessageKind::Error;
  return MessageKind::Info;
}

}  // namespace

PluginTable dialog_plugin(std::shared_ptr<DialogService> dialogs, SaveDialogGrants& grants, OpenGrants& opened) {
  PluginTable t;
  t["plugin:dialog|open"] = [dialogs, &opened](PluginRequest req, PluginDone done) {
    const Json o = options_of(req);
    OpenDialogOptions opts{text(o, "title"), text(o, "defaultPath"), filters(o), flag(o, "multiple"), flag(o, "directory")};
    dialogs->open(opts, [done, &opened, multiple = opts.multiple](std::vector<std::string> paths) {
      if (paths.empty()) return done(reply_json(nullptr));
      for (const auto& p : paths) opened.grant(p);
      done(reply_json(multiple ? Json(paths) : Json(paths.front())));
    });
  };
  t["plugin:dialog|save"] = [dialogs, &grants](PluginRequest req, PluginDone done) {
    const Json o = options_of(req);
    SaveDialogOptions opts{text(o, "title"), text(o, "defaultPath"), filters(o)};
    dialogs->save(opts, [done, &grants](std::optional<std::string> path) {
      if (!path) return done(reply_json(nullptr));
      grants.grant(*path);
      done(reply_json(*path));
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
