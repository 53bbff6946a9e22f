// plugin:path — the well-known folders. The pure path operations (join, basename, ...) run in the page.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>

#include "shell/plugins/plugin_call.h"

namespace qm::shell {

// The folder for a name such as "home", "document", "download", "desktop", "appData",
// "appLocalData", "appConfig", "appCache", "temp", "resource"; nothing for an unknown name.
std::optional<std::filesystem::path> well_known_dir(std::string_view name,
                                                    const std::function<std::optional<std::filesystem::path>()>& resource_dir);

// resolve_directory {directory, path?} -> the folder (joined with path); resolve {paths} -> absolute path.
PluginTable path_plugin(std::function<std::optional<std::filesystem::path>()> resource_dir);

}  // namespace qm::shell
