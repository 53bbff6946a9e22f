// plugin:process — exit {code} and restart, through the application's ProcessControl.
#pragma once
#include <memory>

#include "shell/plugins/plugin_call.h"
#include "shell/process_control.h"

namespace qm::shell {

PluginTable process_plugin(std::shared_ptr<ProcessControl> control);

}  // namespace qm::shell
