#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {
// The web context over a persistent data manager, the app scheme, the page bridge, and the main
// web view inside window "main" (created, not yet showing the page).
void create_main_window(Shell& shell);
// Loads the app page into the main view (after the setup step).
void load_app_page(Shell& shell);
}  // namespace qm::shell
