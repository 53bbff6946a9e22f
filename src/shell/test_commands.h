// Test-only host commands (test-hook builds): echo JSON and bytes, a CommandError reply, a slow
// task, and a burst of events from a worker thread. The desktop tests call them through the bridge.
#pragma once
#include "lib/app_handle.h"
#include "lib/thread_pool.h"
#include "shell/ipc_router.h"

namespace qm {
void register_test_commands(IpcRouter& router, AppHandle& app, ThreadPool& tasks);
}

#ifdef QM_TEST_HOOKS
namespace qm::shell {
struct Shell;
// Commands that need the window: geometry, exit.
void register_shell_test_commands(Shell& shell);
}  // namespace qm::shell
#endif
