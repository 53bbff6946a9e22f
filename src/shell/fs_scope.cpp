#include "shell/fs_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>

#include "shell/acl.h"
#include "shell/app_paths.h"
#include "shell/save_dialog_grants.h"

namespace qm::shell {
namespace fs = std::filesystem;

std::optional<fs::path> resolve_path(const fs::path& input) {
  if (!input.is_absolute()) return std::nullopt;
  // Components still to walk, front first; links splice their target in front of the rest.
  std::deque<std::string> todo;
  for (const auto& part : input.relative_path()) todo.push_back(part.string());
  fs::path cur = "/";
  int links = 0;
  while (!todo.empty()) {
    std::string name = std::move(todo.front());
    todo.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      cur = cur.parent_path();
      continue;
    }
    fs::path next = cur / name;
    struct stat st {};
    if (lstat(next.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        if (++links > 40) return std::nullopt;
        std::error_code ec;
        fs::path target = fs::read_symlink(next, ec);
        if (ec) return std::nullopt;
        std::deque<std::string> spliced;
        for (const auto& part : target.relative_path()) spliced.push_back(part.string());
        todo.insert(todo.begin(), spliced.begin(), spliced.end());
        if (target.is_absolute()) cur = "/";
        continue;
      }
      cur = std::move(next);
    } else {
      cur = std::move(next);  // not there (yet): kept as written
    }
  }
  return cur;
}

namespace {

// `path` lies at or below `root` and no component below root starts with ".".
bool under_without_hidden(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  for (; p != path.end(); ++p) {
    const std::string name = p->string();
    if (!name.empty() && name.front() == '.') return false;
  }
  return true;
}

}  // namespace

FsScope::FsScope(const std::vector<std::string>& patterns, const Variables& vars, const SaveDialogGrants* grants)
    : grants_(grants) {
  for (const auto& pattern : patterns) {
    constexpr std::string_view kTail = "/**";
    if (pattern.size() < kTail.size() || pattern.compare(pattern.size() - kTail.size(), kTail.size(), kTail) != 0 ||
        pattern.front() != '$') {
      throw std::runtime_error("unsupported file-system scope pattern: " + pattern);
    }
    const std::string var = pattern.substr(0, pattern.size() - kTail.size());
    const auto it = vars.find(var);
    if (it == vars.end()) throw std::runtime_error("unknown folder variable in scope: " + var);
    if (auto root = resolve_path(it->second)) roots_.push_back(*root);
  }
}

FsScope::Variables FsScope::user_variables() {
  return {
      {"$APPDATA", app_data_dir()},
      {"$APPLOCALDATA", app_data_dir()},
      {"$HOME", home_dir()},
      {"$DOCUMENT", user_dir(UserDir::Documents)},
      {"$DOWNLOAD", user_dir(UserDir::Download)},
      {"$DESKTOP", user_dir(UserDir::Desktop)},
  };
}

FsScope FsScope::for_this_user() {
  return FsScope(Acl::built_in().fs_scope_patterns(), user_variables(), &SaveDialogGrants::session());
}

std::optional<fs::path> FsScope::allow(std::string_view path, FsAccess access) const {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  const auto resolved = resolve_path(fs::path(path));
  if (!resolved) return std::nullopt;
  for (const auto& root : roots_) {
    if (under_without_hidden(*resolved, root)) return resolved;
  }
  if (access == FsAccess::Write && grants_ != nullptr && grants_->contains(*resolved)) return resolved;
  return std::nullopt;
}

std::string forbidden_path_message(std::string_view path) {
  return "forbidden path: " + std::string(path);
}

}  // namespace qm::shell
