// Where the application's and the user's well-known folders are on this desktop (XDG layout).
// Every function reads the environment when called, so tests can point HOME and XDG_* elsewhere.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace qm::shell {

// The application identifier (constant forever): the per-user application folders are named after it.
std::string_view app_id();

std::filesystem::path home_dir();
std::filesystem::path xdg_data_home();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path xdg_config_home();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path xdg_cache_home();   // $XDG_CACHE_HOME or ~/.cache

std::filesystem::path app_data_dir();    // <data home>/<id>: $APPDATA and $APPLOCALDATA
std::filesystem::path app_config_dir();  // <config home>/<id>
std::filesystem::path app_cache_dir();   // <cache home>/<id>

enum class UserDir { Documents, Download, Desktop, Pictures, Music, Videos };
// The folder from user-dirs.dirs (XDG_DOCUMENTS_DIR, ...); when it is not configured, the usual
// English name under the home folder.
std::filesystem::path user_dir(UserDir which);

std::filesystem::path temp_dir();

// The running program's file, read once at start-up (later it may have been replaced by an update).
std::filesystem::path executable_path();

}  // namespace qm::shell
