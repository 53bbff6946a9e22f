// Files and folders the user handed to the program in this session: returned by the open dialog or
// dropped on the window. The book commands read them (see books/book_access.h); a granted folder
// covers everything below it. Never used for writing.
#pragma once
#include <filesystem>
#include <mutex>
#include <set>

namespace qm::shell {

class OpenGrants {
 public:
  static OpenGrants& session();  // the one list of this process

  // Records the chosen file or folder, resolved (a later lookup by another spelling matches).
  void grant(const std::filesystem::path& chosen);
  // True when the resolved `path` is a granted file or lies below a granted folder.
  bool covers(const std::filesystem::path& resolved) const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> folders_;
};

// `path` is `root` or lies below it (both resolved, absolute).
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace qm::shell
