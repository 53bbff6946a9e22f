// plugin:shell open and plugin:opener open_url / open_path. No address or path is in scope, so
// each refuses what it is given and nothing opens. (The page opens outside pages with its own
// window.open, which the web view hands to the system browser.)
#pragma once
#include "shell/plugins/plugin_call.h"

namespace qm::shell {

PluginTable opener_plugin();

}  // namespace qm::shell
