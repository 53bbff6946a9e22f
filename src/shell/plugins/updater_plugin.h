// plugin:updater — check, download, install, download_and_install. The work runs on its own
// thread; progress reaches the page as "updater://progress" events {channel, event, data}, the
// channel being the id the page chose for that download.
#pragma once
#include <memory>

#include "lib/app_handle.h"
#include "shell/plugins/plugin_call.h"
#include "shell/updater/updater.h"

namespace qm::shell {

inline constexpr const char* kUpdaterProgressEvent = "updater://progress";

PluginTable updater_plugin(std::shared_ptr<Updater> updater, std::function<void(const std::string&, const Json&)> emit);

}  // namespace qm::shell
