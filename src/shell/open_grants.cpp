/*
 * Two mutex-guarded sets, files and folders; grant resolves a path and sorts it into one, covers
 * matches files exactly and folders by prefix.
 */
#include "shell/open_grants.h"

#include <system_error>

#include "shell/fs_scope.h"

namespace qm::shell {
namespace fs = std::filesystem;

OpenGrants& OpenGrants::session() {
  static OpenGrants grants;
  return grants;
}

void OpenGrants::grant(const fs::path& chosen) {
  // An unresolvable path is dropped silently; if the directory check fails, the path is stored as
  // a file.
  auto resolved = resolve_path(chosen);
  if (!resolved) return;
  std::error_code ec;
  const bool folder = fs::is_directory(*resolved, ec);
  std::lock_guard lock(mu_);
  (folder ? folders_ : files_).insert(*resolved);
}

bool OpenGrants::covers(const fs::path& resolved) const {
  std::lock_guard lock(mu_);
  if (files_.count(resolved) != 0) return true;
  for (const auto& folder : folders_) {
    if (is_within(resolved, folder)) return true;
  }
  return false;
}

void OpenGrants::clear() {
  std::lock_guard lock(mu_);
  files_.clear();
  folders_.clear();
}

bool is_within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  // Compares whole components, so "/a/bc" is not within "/a/b"; a path equal to root counts as
  // within.
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace qm::shell
