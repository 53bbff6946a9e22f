/*
 * Offers exit and restart to the page, both handed to the shared ProcessControl. The reply is sent
 * from the control's callback, so the page hears back before the quit, or hears why a relaunch
 * failed.
 */
#include "shell/plugins/process_plugin.h"

namespace qm::shell {

PluginTable process_plugin(std::shared_ptr<ProcessControl> control) {
  PluginTable t;
  t["plugin:process|exit"] = checked([control](PluginRequest req, PluginDone done) {
    const int code = arg_or<int>(req, "exit", "code", 0);
    control->exit(code, [done] { done(reply_json(nullptr)); });
  });
  t["plugin:process|restart"] = [control](PluginRequest, PluginDone done) {
    control->restart([done](Result<Unit, std::string> r) { done(r ? reply_json(nullptr) : reply_error(r.error())); });
  };
  return t;
}

}  // namespace qm::shell
