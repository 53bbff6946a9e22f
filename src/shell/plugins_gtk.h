#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {
// Registers the plugin commands ("plugin:<plugin>|<command>") on the router, the permission check
// applied before each of them, and (test builds) the test-only commands.
void install_plugins(Shell& shell);
}  // namespace qm::shell
