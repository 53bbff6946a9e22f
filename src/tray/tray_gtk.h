// The tray icon on the desktop: a StatusNotifier item (libayatana-appindicator3) where a
// StatusNotifier host runs, else a GtkStatusIcon in an XEmbed tray. The decisions are in
// tray_controller.h; this layer only turns platform events into them.
//
// With AppIndicator the desktop shows the menu on every click and reports no left click, so the
// menu's "显示主窗口" is the way back to the window there.
#pragma once
#include <optional>
#include <string>

#include "tray/tray_controller.h"

namespace qm::tray {

// Builds the icon (image: a copy of the default window icon; tooltip "Quillmar") and its two-item
// menu. Returns the failure text when no tray could be made. `app` must live as long as the
// process; the icon does.
std::optional<std::string> build_tray(AppControl& app);

// What was built, for the desktop tests: the backend ("appindicator", "statusicon" or "" when none)
// and, for a status icon, whether a tray embeds it and where it is on the screen.
struct TrayStatus {
  std::string backend;
  bool embedded = false;
  int x = 0, y = 0, width = 0, height = 0;
};
TrayStatus tray_status();

}  // namespace qm::tray
