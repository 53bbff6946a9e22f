#include "shell/plugins/opener_plugin.h"

namespace qm::shell {

namespace {
// Answers every call with a refusal naming what was asked for.
PluginHandler refuse(const char* command, const char* argument) {
  return checked([command, argument](PluginRequest req, PluginDone done) {
    done(reply_error(std::string("not allowed to open ") + arg<std::string>(req, command, argument)));
  });
}
}  // namespace

PluginTable opener_plugin() {
  PluginTable t;
  t["plugin:shell|open"] = refuse("open", "path");
  t["plugin:opener|open_url"] = refuse("open_url", "url");
  t["plugin:opener|open_path"] = refuse("open_path", "path");
  return t;
}

}  // namespace qm::shell
