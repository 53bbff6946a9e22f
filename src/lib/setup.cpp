#include "lib/setup.h"

#include <cstdio>

#include "commands/ocr/ocr_task_registry.h"

namespace qm {

void setup_app(ManagedState& state, std::unique_ptr<ThreadPool> host_runtime, const SetupShell& shell) {
  // 1. Tray: a failure is reported and start-up goes on without one.
  if (shell.build_tray) {
    if (auto error = shell.build_tray()) std::fprintf(stderr, "[tray] build failed: %s\n", error->c_str());
  }
  // 2. Close-to-tray.
  if (shell.install_close_handler) shell.install_close_handler();
  // 3.-5. Data folder and book index: the book index start-up (blocking on `host_runtime`) registers
  // the database pool here, before the other two values.
  // 6. Shared state, in order: database pool (above), host runtime, OCR task registry.
  state.manage<ThreadPool>(std::shared_ptr<ThreadPool>(std::move(host_runtime)), "host runtime");
  state.manage<OcrTaskRegistry>(std::make_shared<OcrTaskRegistry>(), "OcrTaskRegistry");
}

}  // namespace qm
