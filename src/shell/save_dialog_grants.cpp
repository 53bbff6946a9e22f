/*
 * Keeps the one set of granted files for this process, guarded by a mutex. Each path is stored in
 * its resolve_path form, so grant and contains compare the same form of a file. A path that fails
 * to resolve is never recorded and never matches.
 */
#include "shell/save_dialog_grants.h"

#include "shell/fs_scope.h"

namespace qm::shell {

SaveDialogGrants& SaveDialogGrants::session() {
  static SaveDialogGrants grants;
  return grants;
}

void SaveDialogGrants::grant(const std::filesystem::path& chosen) {
  auto resolved = resolve_path(chosen);
  if (!resolved) return;
  std::lock_guard lock(mu_);
  files_.insert(*resolved);
}

bool SaveDialogGrants::contains(const std::filesystem::path& path) const {
  auto resolved = resolve_path(path);
  if (!resolved) return false;
  std::lock_guard lock(mu_);
  return files_.count(*resolved) != 0;
}

void SaveDialogGrants::clear() {
  std::lock_guard lock(mu_);
  files_.clear();
}

}  // namespace qm::shell
