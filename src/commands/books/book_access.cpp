/*
 * Decides whether a book command may use a path. Empty, NUL-bearing or over-long paths are refused
 * before any lookup. The rest are resolved, then accepted if the session's open grants cover them,
 * if they lie in the data folder's "ocr" folder, or if they match the book index. The index is
 * read only when the earlier checks fail. A null pool or a failed index read counts as no match.
 */
#include "commands/books/book_access.h"

#include <algorithm>
#include <cctype>

#include "commands/books/book_index.h"
#include "lib/data_dir.h"
#include "lib/unicode_text.h"
#include "shell/fs_scope.h"
#include "shell/open_grants.h"

namespace qm::books {
namespace fs = std::filesystem;

namespace {

bool is_html_book(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // Compared case-insensitively: "Book.HTM" gives ".htm" and counts. A name with no extension
  // gives an empty string and does not.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".html" || ext == ".htm" || ext == ".xhtml";
}

bool within_resolved(const fs::path& resolved, const fs::path& folder) {
  // The folder is resolved before the containment test, so both sides are compared in the same
  // form. A folder that cannot be resolved matches nothing.
  auto root = shell::resolve_path(folder);
  return root && shell::is_within(resolved, *root);
}

}  // namespace

std::optional<CommandError> check_book_path(DbPool* db, const std::string& path) {
  const CommandError refused{error_code::kNotAllowed,
                             "path not allowed: " + text::quoted(path) +
                                 " (choose the book in the import dialog or drop it on the window)"};
  // A path holding NUL would reach the system calls cut short, so it is refused outright.
  if (path.empty() || path.find('\0') != std::string::npos) return refused;
  if (auto problem = shell::path_length_problem(path)) return CommandError{error_code::kNotAllowed, *problem};
  const auto resolved = shell::resolve_path(path);
  if (!resolved) return refused;
  if (shell::OpenGrants::session().covers(*resolved)) return std::nullopt;
  if (within_resolved(*resolved, data_dir() / "ocr")) return std::nullopt;
  if (db != nullptr) {
    auto indexed = index_paths(*db);
    if (indexed) {
      for (const auto& p : indexed.value()) {
        // Compared against the path as the caller wrote it, not the resolved one, so the same file
        // spelled another way does not match here.
        if (p == path) return std::nullopt;
        // For an indexed "/b/x.html", any resolved path under "/b" is accepted, which covers the
        // images beside the page.
        if (is_html_book(p) && within_resolved(*resolved, fs::path(p).parent_path())) return std::nullopt;
      }
    }
  }
  // Also reached when `db` is null or the index could not be read.
  return refused;
}

}  // namespace qm::books
