// The platform services behind "plugin:<plugin>|<command>" (dialogs, files, paths, key-value store,
// updater, process, secrets, opener), the permission check in front of every plugin call, and the
// web-view behaviours that go with them.
#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {

// Before the window exists: registers the plugin commands and the permission check on the router.
void install_services(Shell& shell);

// Once window "main" and its view exist: native alert/confirm, the link scripts, downloads and
// outside addresses opened from the page.
void install_view_services(Shell& shell);

}  // namespace qm::shell
