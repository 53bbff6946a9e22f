#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {
// Delivers every queued event to the main view, in emit order (main loop only).
void drain_events(Shell& shell);
// Lets WebKitWebDriver drive the main view (test builds, --automation only).
void enable_automation(Shell& shell);
}  // namespace qm::shell
