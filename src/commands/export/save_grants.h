// Which paths the page may have written by write_export_file: only those this session's native save
// dialog returned. The dialog service installs the check; until then nothing is granted.
#pragma once
#include <functional>
#include <string>

namespace qm::exporting {

using SaveGrantCheck = std::function<bool(const std::string& path)>;

// Installs (or, with an empty function, removes) the check. Thread-safe.
void set_save_grant_check(SaveGrantCheck check);

// True when the installed check accepts the path exactly as the page sent it.
bool save_path_granted(const std::string& path);

}  // namespace qm::exporting
