// Which paths the page's file-system calls may touch. A path is resolved first (absolute, "." and
// "..", every symbolic link along it, even a dangling last one) and then matched against the
// scope's folders. "**" never matches a name that begins with "." so hidden folders such as
// ~/.ssh, ~/.config and the host's own ~/.quillmar stay outside "$HOME/**".
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::shell {

class SaveDialogGrants;

// The physical path the system would reach through `p` (absolute): symbolic links are followed,
// including links to places that do not exist yet; components that do not exist are kept.
// Nothing when `p` is relative, a link chain is too long, or the path (given or resolved) is not
// shorter than PATH_MAX. The work grows linearly with the path's length.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& p);

// "path too long: …" for a path of PATH_MAX bytes or more, which no file-system call accepts.
std::optional<std::string> path_length_problem(std::string_view path);

enum class FsAccess { Read, Write };

class FsScope {
 public:
  // The variables a pattern may start with, mapped to their folders.
  using Variables = std::map<std::string, std::filesystem::path, std::less<>>;

  // patterns like "$HOME/**"; grants: files the save dialog returned in this session (may be null).
  FsScope(const std::vector<std::string>& patterns, const Variables& vars, const SaveDialogGrants* grants);

  // The built-in scope over this user's folders and the session's save-dialog grants.
  static FsScope for_this_user();
  static Variables user_variables();  // $APPDATA, $APPLOCALDATA, $HOME, $DOCUMENT, $DOWNLOAD, $DESKTOP

  // The resolved path to operate on, or nothing when it lies outside the scope.
  std::optional<std::filesystem::path> allow(std::string_view path, FsAccess access) const;

 private:
  std::vector<std::filesystem::path> roots_;  // resolved "<dir>" of every "<dir>/**"
  const SaveDialogGrants* grants_;
};

// The refusal of a path outside the scope (too long paths say so); quotes at most 4 KiB of it.
std::string forbidden_path_message(std::string_view path);

}  // namespace qm::shell
