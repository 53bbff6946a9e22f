#include "shell/fs_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <vector>
#include <stdexcept>

#include "lib/unicode_text.h"
#include "shell/acl.h"
#include "shell/app_paths.h"
#include "shell/save_dialog_grants.h"

namespace qm::shell {
namespace fs = std::filesystem;

std::optional<fs::path> resolve_path(const fs::path& input) {
  const std::string& text = input.native();
  if (text.empty() || text.front() != '/' || text.size() >= PATH_MAX) return std::nullopt;
  // Every name is visited once and a link's target (at most 40 of them, each shorter than PATH_MAX)
  // adds its own names, so the work grows with the path's length. `todo` holds the names still to walk
  // with the next one last; link targets live in `targets` while their names are walked.
  std::deque<std::string> targets;
  std::vector<std::string_view> todo;
  auto push_names = [&todo](std::string_view path) {
    const std::size_t first = todo.size();
    for (std::size_t i = 0; i < path.size();) {
      const std::size_t slash = path.find('/', i);
      const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
      if (end > i) todo.push_back(path.substr(i, end - i));
      i = end + 1;
    }
    std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(first), todo.end());
  };
  push_names(text);
  std::string cur;  // "" is the root; otherwise "/a/b"
  std::size_t depth = 0;
  // Below a name that is not there nothing can be a link: names are then kept as written, without
  // asking the system, until ".." climbs back above it.
  std::size_t missing_from = std::string::npos;
  int links = 0;
  while (!todo.empty()) {
    const std::string_view name = todo.back();
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      if (depth == 0) continue;
      cur.erase(cur.rfind('/'));
      if (--depth < missing_from) missing_from = std::string::npos;
      continue;
    }
    const std::size_t before = cur.size();
    cur.push_back('/');
    cur.append(name);
    if (cur.size() >= PATH_MAX) return std::nullopt;
    ++depth;
    if (missing_from != std::string::npos) continue;
    struct stat st {};
    if (::lstat(cur.c_str(), &st) != 0) {
      missing_from = depth;  // not there (yet): kept as written
      continue;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    if (++links > 40) return std::nullopt;
    std::error_code ec;
    fs::path target = fs::read_symlink(cur, ec);
    if (ec) return std::nullopt;
    cur.resize(before);
    --depth;
    if (target.is_absolute()) {
      cur.clear();
      depth = 0;
    }
    targets.push_back(target.native());
    push_names(targets.back());
  }
  return cur.empty() ? fs::path("/") : fs::path(std::move(cur));
}

std::optional<std::string> path_length_problem(std::string_view path) {
  if (path.size() < PATH_MAX) return std::nullopt;
  return "path too long: " + std::to_string(path.size()) + " bytes, the system allows at most " +
         std::to_string(PATH_MAX - 1);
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
  if (auto problem = path_length_problem(path)) return *problem;
  return "forbidden path: " + text::quoted(path);
}

}  // namespace qm::shell
