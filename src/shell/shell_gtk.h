// The running desktop shell: the window, its web view and the core services they use. Built by
// run_app(); the setup step, the plugins and the test hooks receive it.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/app_config.h"
#include "lib/dispatcher.h"
#include "lib/managed_state.h"
#include "lib/thread_pool.h"
#include "shell/asset_server.h"
#include "shell/event_bus.h"
#include "shell/host_app_handle.h"
#include "shell/ipc_router.h"
#include "shell/shared_bytes.h"

namespace qm::shell {

struct ShellOptions {
  bool automation = false;  // test builds: allow WebKitWebDriver to drive the main view
};

struct Shell {
  AppConfig config;
  ShellOptions options;
  ManagedState state;
  std::unique_ptr<EventBus> bus;
  std::unique_ptr<HostAppHandle> app;
  std::unique_ptr<ThreadPool> shell_runtime;  // runs the task commands
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<IpcRouter> router;
  std::unique_ptr<SharedBytes> shared_bytes;  // large byte replies waiting for the page
  std::unique_ptr<AssetServer> assets;
  std::string bridge;  // the page bridge script
  // Hands an external address (http, https, mailto, tel) to the system; set by the opener service.
  std::function<void(const std::string&)> open_external;
  int exit_code = 0;

  WebKitWebContext* context = nullptr;
  WebKitWebView* view = nullptr;  // the main web view
  GtkWindow* window = nullptr;    // window "main"
};

// Runs the whole desktop application; returns the process exit code.
int run_app(int argc, char** argv);

// Posts `fn` to the main loop (thread-safe).
void post_to_main(std::function<void()> fn);

// Ends the application with `code`: hides the window (the page sees visibilitychange), gives the
// page's before-exit hook up to two seconds to flush and persist, then leaves the event loop.
void request_exit(Shell& shell, int code);

}  // namespace qm::shell
