// Files the user chose in this session's save dialog. They may be written wherever they are, even
// outside the page's file-system scope (never read or listed through that grant). The export
// commands use the same list to accept only paths the user picked.
#pragma once
#include <filesystem>
#include <mutex>
#include <set>

namespace qm::shell {

class SaveDialogGrants {
 public:
  static SaveDialogGrants& session();  // the one list of this process

  // Records the chosen file (resolved, so a later lookup of the same file by another spelling matches).
  void grant(const std::filesystem::path& chosen);
  // True when `path` names a file granted in this session (after resolving it).
  bool contains(const std::filesystem::path& path) const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::set<std::filesystem::path> files_;
};

}  // namespace qm::shell
