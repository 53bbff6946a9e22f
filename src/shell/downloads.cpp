/*
 * Picks where a download lands: the user's Downloads folder, created on demand, else the temporary
 * folder, under a cleaned name that does not collide.
 */
#include "shell/downloads.h"

#include "commands/export/export_names.h"
#include "shell/app_paths.h"

namespace qm::shell {
namespace fs = std::filesystem;

fs::path download_folder() {
  std::error_code ec;
  const fs::path dir = user_dir(UserDir::Download);
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec) ? dir : temp_dir();
}

fs::path free_download_path(const fs::path& folder, const std::string& suggested) {
  const std::string name = exporting::clean_export_name(fs::path(suggested).filename().string());
  std::error_code ec;
  fs::path candidate = folder / name;
  // symlink_status counts a dangling link as existing. Numbers run from 2 to kMaxClashNumber; when
  // all are taken, the last candidate tried is returned.
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)) && n <= exporting::kMaxClashNumber; ++n) {
    candidate = folder / exporting::clash_name(name, n);
  }
  return candidate;
}

}  // namespace qm::shell
