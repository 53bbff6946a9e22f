// Window "main" as the tray, the close handler and a second launch see it; its size and position
// kept between runs.
#pragma once
#include "shell/shell_gtk.h"
#include "tray/tray_controller.h"

namespace qm::shell {

// The application as the tray decisions act on it (one per process, made on first use).
tray::AppControl& app_control(Shell& shell);

// Close requests on "main": hidden to the tray when one was built, else the application exits.
void install_close_handler(Shell& shell, bool tray_built);

// Before "main" is first shown: size, position and modes of the last run, fitted to this screen.
// Never hides the window: "main" always starts shown.
void restore_window_state(Shell& shell);
// Follows the window's normal size and position from now on; saved on hide and at exit.
void track_window_state(Shell& shell);
void save_window_state_now(Shell& shell);

}  // namespace qm::shell
