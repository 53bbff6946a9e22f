// The setup step: the host's one-time preparation inside the running application. The shell runs it
// once on the main thread after window "main" exists and before the page is loaded, so every command
// finds the shared state in place.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/managed_state.h"
#include "lib/thread_pool.h"

namespace qm {

// What the setup step asks of the shell (GTK layer). Hooks left empty are skipped.
struct SetupShell {
  // Builds the tray icon and its menu; returns an error text on failure (start-up goes on without one).
  std::function<std::optional<std::string>()> build_tray;
  // Makes closing window "main" hide it instead.
  std::function<void()> install_close_handler;
};

// In order: tray, close-to-tray, data folder, book index (blocking on the host runtime), then the
// shared state: the database pool, the host runtime, an empty OCR task registry. Fatal failures end the
// process (exit code 101) with their message.
void setup_app(ManagedState& state, std::unique_ptr<ThreadPool> host_runtime, const SetupShell& shell);

}  // namespace qm
