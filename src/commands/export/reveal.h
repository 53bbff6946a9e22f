// Showing a written file in the desktop's file manager.
#pragma once
#include <string>

#include "lib/result.h"

namespace qm::exporting {

class FileRevealer {
 public:
  virtual ~FileRevealer() = default;
  // Asks a freedesktop file manager to show and select the item without waiting for it.
  // False when no file manager answers on the session bus.
  virtual bool show_items(const std::string& uri) = 0;
  // Opens the folder with the desktop's default handler; the error is the system's text.
  virtual Result<Unit, std::string> open_folder(const std::string& folder) = 0;
};

// org.freedesktop.FileManager1 over GDBus, else "xdg-open <folder>" (argv, no shell).
FileRevealer& host_revealer();

// Checks the path (absolute, something there, written by this program or chosen in this session's
// save dialog), then shows it, falling back to opening its folder. Blocks on the session bus: never
// call it on the main thread.
Result<Unit, std::string> reveal_with(const std::string& path, FileRevealer& revealer);

// Files the export commands wrote in this session (the ones reveal_with may show besides save-dialog
// grants). Thread-safe.
void remember_written(const std::string& path);
bool was_written(const std::string& path);
void forget_written();

}  // namespace qm::exporting
