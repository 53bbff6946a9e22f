// Plugin commands by full name ("plugin:<plugin>|<command>") and their handlers. A handler answers
// through `call.reply`, at once (sync) or later from any thread (async); the reply is encoded by the
// same rule as the host commands' and finished on the main thread.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/reply.h"

namespace qm {

// Who sent a page request, as the router established it.
struct IpcCaller {
  std::string window_label;  // "main" for the main web view, empty for any other
  std::string origin;        // origin of the sending page, e.g. "quillmar://localhost"
};

struct PluginCall {
  std::string name;    // full name
  nlohmann::json args;  // the JSON arguments ({} when the body is not JSON)
  std::string content_type;
  std::string body;    // the raw request body (octet-stream uploads)
  std::map<std::string, std::string> headers;  // request headers, names in lower case
  IpcCaller caller;
  ResponderPtr reply;
};

using PluginHandler = std::function<void(PluginCall&)>;

// Decides whether a plugin command may run: nullopt to allow, else the refusal text
// (e.g. "Command plugin:fs|remove not allowed by ACL").
using PermissionCheck = std::function<std::optional<std::string>(const IpcCaller&, const std::string& full_name)>;

class PluginRegistry {
 public:
  // "plugin:fs|exists". Registering a name twice replaces the handler.
  void add(const std::string& full_name, PluginHandler handler);
  std::optional<PluginHandler> find(const std::string& full_name) const;
  std::vector<std::string> names() const;

  static bool is_plugin_name(const std::string& name) { return name.rfind("plugin:", 0) == 0; }
  static std::string full_name(const std::string& plugin, const std::string& command) {
    return "plugin:" + plugin + "|" + command;
  }

 private:
  mutable std::mutex mu_;
  std::map<std::string, PluginHandler> handlers_;
};

}  // namespace qm
