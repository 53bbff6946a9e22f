// The web view's persistent folders (the website-data manager's fixed base folders) and the start-up
// clearing of its service-worker registrations and Cache Storage.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct WebviewDirs {
  std::filesystem::path data;   // $XDG_DATA_HOME/<id>/webkit (local storage, IndexedDB, ...)
  std::filesystem::path cache;  // $XDG_CACHE_HOME/<id>/webkit
};

// From $XDG_DATA_HOME / $XDG_CACHE_HOME, else $HOME/.local/share / $HOME/.cache; nullopt when
// neither the XDG variable nor HOME is set.
std::optional<WebviewDirs> webview_dirs(const std::string& identifier);

// The folders cleared at every start: service-worker registrations, then Cache Storage.
std::vector<std::filesystem::path> webview_cache_folders(const WebviewDirs& dirs);

// Removes each folder with its contents; every failure (a throwing `remove`) is ignored and the next
// folder is still tried. `remove` defaults to std::filesystem::remove_all.
using RemoveTree = std::function<void(const std::filesystem::path&)>;
void clear_webview_caches(const std::vector<std::filesystem::path>& folders, const RemoveTree& remove = {});

}  // namespace qm
