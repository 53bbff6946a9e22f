/*
 * Resolves the web view's data and cache folders from the XDG variables, with HOME as the
 * fallback, and deletes a list of folders while tolerating every failure.
 */
#include "shell/webview_dirs.h"

#include <cstdlib>

namespace qm {

namespace {
std::optional<std::filesystem::path> xdg_dir(const char* var, const char* home_relative) {
  // Only absolute values are used: an empty or relative XDG value falls back to HOME, and a
  // missing or relative HOME gives nullopt.
  if (const char* v = std::getenv(var); v != nullptr && *v == '/') return std::filesystem::path(v);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return std::filesystem::path(home) / home_relative;
  }
  return std::nullopt;
}
}  // namespace

std::optional<WebviewDirs> webview_dirs(const std::string& identifier) {
  auto data = xdg_dir("XDG_DATA_HOME", ".local/share");
  auto cache = xdg_dir("XDG_CACHE_HOME", ".cache");
  // Both folders are required; if either cannot be resolved, nothing is returned.
  if (!data || !cache) return std::nullopt;
  return WebviewDirs{*data / identifier / "webkit", *cache / identifier / "webkit"};
}

std::vector<std::filesystem::path> webview_cache_folders(const WebviewDirs& dirs) {
  return {dirs.data / "serviceworkers", dirs.data / "CacheStorage", dirs.cache / "CacheStorage"};
}

void clear_webview_caches(const std::vector<std::filesystem::path>& folders, const RemoveTree& remove) {
  for (const auto& folder : folders) {
    try {
      if (remove) {
        remove(folder);
      } else {
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so the default
        // path never reaches the catch.
        std::filesystem::remove_all(folder, ec);
      }
    } catch (...) {
      // Ignored: start-up goes on, and the next folder is still tried.
    }
  }
}

}  // namespace qm
