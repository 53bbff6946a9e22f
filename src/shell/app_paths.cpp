/*
 * Finds the home, XDG base, per-application and user folders from the environment and the
 * user-dirs.dirs file, with fixed names under the home folder as fallbacks. env treats an unset
 * variable and an empty one alike. Relative XDG_* and TMPDIR values are ignored, so every result
 * that does not come from HOME, the password entry or a user-dirs value is absolute.
 */
#include "shell/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace qm::shell {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

fs::path xdg_or(const char* var, const char* under_home) {
  if (auto v = env(var); v && fs::path(*v).is_absolute()) return *v;
  return home_dir() / under_home;
}

// One value of $XDG_CONFIG_HOME/user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::optional<fs::path> user_dirs_entry(std::string_view key) {
  // A missing or unreadable file makes getline fail at once, so the result is nothing and user_dir
  // falls back.
  std::ifstream in(xdg_config_home() / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    // Only a line starting with "KEY=" matches. The first such line decides, even when its value
    // is then rejected.
    if (line.rfind(key, 0) != 0 || line.size() <= key.size() || line[key.size()] != '=') continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    // "$HOME/Documents" becomes home/"Documents": relative_path drops the leading slash, which
    // would otherwise replace the home folder in the join.
    if (value.rfind("$HOME", 0) == 0) return home_dir() / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/') return fs::path(value);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

fs::path home_dir() {
  if (auto h = env("HOME")) return *h;
  const passwd* pw = getpwuid(getuid());
  // HOME first, then the password database, then "/tmp" when neither gives a folder.
  return pw != nullptr ? fs::path(pw->pw_dir) : fs::path("/tmp");
}

fs::path xdg_data_home() { return xdg_or("XDG_DATA_HOME", ".local/share"); }
fs::path xdg_config_home() { return xdg_or("XDG_CONFIG_HOME", ".config"); }
fs::path xdg_cache_home() { return xdg_or("XDG_CACHE_HOME", ".cache"); }

fs::path app_data_dir() { return xdg_data_home() / kAppIdentifier; }
fs::path app_config_dir() { return xdg_config_home() / kAppIdentifier; }
fs::path app_cache_dir() { return xdg_cache_home() / kAppIdentifier; }

fs::path user_dir(UserDir which) {
  struct Entry {
    std::string_view key, fallback;
  };
  static constexpr Entry kEntries[] = {
      {"XDG_DOCUMENTS_DIR", "Documents"}, {"XDG_DOWNLOAD_DIR", "Downloads"}, {"XDG_DESKTOP_DIR", "Desktop"},
      {"XDG_PICTURES_DIR", "Pictures"},   {"XDG_MUSIC_DIR", "Music"},        {"XDG_VIDEOS_DIR", "Videos"},
  };
  // Indexed by the enum's value, so kEntries must list keys in UserDir's order.
  const Entry& e = kEntries[static_cast<int>(which)];
  if (auto configured = user_dirs_entry(e.key)) return *configured;
  return home_dir() / e.fallback;
}

fs::path temp_dir() {
  if (auto t = env("TMPDIR"); t && fs::path(*t).is_absolute()) return *t;
  return "/tmp";
}

fs::path executable_path() {
  // Evaluated once, at the first call; later calls return that first reading.
  static const fs::path exe = [] {
    std::error_code ec;
    std::string p = fs::read_symlink("/proc/self/exe", ec).string();
    // Once an update has replaced the file, the kernel shows the old image as "<path> (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    // "/opt/qm/app (deleted)" becomes "/opt/qm/app".
    if (p.size() > kDeleted.size() && p.compare(p.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
      p.resize(p.size() - kDeleted.size());
    }
    return ec ? fs::path() : fs::path(p);
  }();
  return exe;
}

}  // namespace qm::shell
