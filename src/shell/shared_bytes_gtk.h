// The host side of shared-memory byte replies (see shared_bytes.h): loads the web process extension
// that maps them, and redeems the main view's tickets.
#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {
// On the fresh web context, before any web process starts: the extension beside the executable
// ("webext/"), told the app origin. Without it the page simply gets every reply inline.
void load_shared_bytes_extension(Shell& shell);
// On the main view: answers ticket requests from its app-origin page with the reply's read-only descriptor.
void serve_shared_bytes(Shell& shell);
}  // namespace qm::shell
