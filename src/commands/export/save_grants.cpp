/*
 * Holds one replaceable path check behind a mutex; save_path_granted copies it under the lock and
 * calls it outside the lock, and an empty check grants nothing.
 */
#include "commands/export/save_grants.h"

#include <mutex>

namespace qm::exporting {
namespace {
std::mutex g_mu;
SaveGrantCheck g_check;
}  // namespace

void set_save_grant_check(SaveGrantCheck check) {
  std::lock_guard lock(g_mu);
  g_check = std::move(check);
}

bool save_path_granted(const std::string& path) {
  SaveGrantCheck check;
  {
    std::lock_guard lock(g_mu);
    check = g_check;
  }
  return check && check(path);
}

}  // namespace qm::exporting
