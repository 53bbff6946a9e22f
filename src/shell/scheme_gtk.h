#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {
// Registers the app scheme (secure, CORS-enabled) on the shell's web context.
void register_app_scheme(Shell& shell);
}  // namespace qm::shell
