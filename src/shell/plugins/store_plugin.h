// plugin:store — small JSON key-value files in the application's data folder. Every change is
// written at once (atomically), so nothing set is lost when the program ends.
#pragma once
#include <filesystem>

#include "shell/plugins/plugin_call.h"

namespace qm::shell {

// Every command takes {path}: a plain file name such as "settings.json" inside `folder`.
PluginTable store_plugin(std::filesystem::path folder);

}  // namespace qm::shell
