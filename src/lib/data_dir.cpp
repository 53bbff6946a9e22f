/*
 * Resolves the host data folder as .quillmar under the user's home.
 */
#include "lib/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qm {

std::filesystem::path data_dir() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the password entry's home, then to /tmp.
  if (home == nullptr || *home == '\0') {
    const passwd* pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : "/tmp";
  }
  return std::filesystem::path(home) / ".quillmar";
}

}  // namespace qm
