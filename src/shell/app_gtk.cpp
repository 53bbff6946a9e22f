// The host process from start to exit: the order of start-up, the event loop, and the exit path.
#include <cstdlib>
#include <cstring>

#include "lib/startup.h"
#include "lib/setup.h"
#include "tray/tray_gtk.h"
#include "shell/bridge_script.h"
#include "shell/events_gtk.h"
#include "shell/main_window_gtk.h"
#include "shell/plugins_gtk.h"
#include "shell/services_gtk.h"
#include "shell/shell_gtk.h"
#include "shell/single_instance_gtk.h"
#include "shell/webview_dirs.h"
#include "shell/webview_gtk.h"

namespace qm::shell {

void post_to_main(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

namespace {

ShellOptions parse_options(int argc, char** argv) {
  ShellOptions options;
#ifdef QM_TEST_HOOKS
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
#endif
  return options;
}

AppConfig build_config_on_big_stack() {
  AppConfig config;
  std::string error;
  const bool started = run_on_thread_with_stack(kConfigThreadStack, "qm-config", [&] {
    try {
      config = build_context();
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  if (!started) fatal("unable to create thread with 8MiB stack");
  if (!error.empty()) fatal("the generated configuration failed during its creation: ", error);
  return config;
}

// The core services between the page and the host, built before any window exists.
void build_services(Shell& shell) {
  shell.bus = std::make_unique<EventBus>([&shell] { post_to_main([&shell] { drain_events(shell); }); });
  shell.app = std::make_unique<HostAppHandle>(*shell.bus);
  shell.shell_runtime = make_shell_runtime();
  ThreadPool* runtime = shell.shell_runtime.get();
  shell.dispatcher = std::make_unique<Dispatcher>(
      CommandBodies{}, [runtime](std::function<void()> task) { runtime->post(std::move(task)); }, *shell.app,
      shell.state);
  const std::string token = make_ipc_token();
  shell.router = std::make_unique<IpcRouter>(token, shell.config.origin(), shell.config.window.label,
                                             *shell.dispatcher, post_to_main);
  shell.shared_bytes = std::make_unique<SharedBytes>();
  shell.router->set_shared_bytes(shell.shared_bytes.get());
  shell.bridge = bridge_script(shell.config.origin(), token);
  shell.assets = std::make_unique<AssetServer>(
      std::span(assets::kEmbeddedAssets, assets::kEmbeddedAssetCount), shell.config.csp,
      std::vector<std::string>{script_hash(shell.bridge)});
}

}  // namespace

void request_exit(Shell& shell, int code) {
  static bool exiting = false;
  if (exiting) return;
  exiting = true;
  shell.exit_code = code;
  if (shell.window != nullptr) gtk_widget_hide(GTK_WIDGET(shell.window));
  static bool quit = false;
  auto leave = +[](gpointer) -> gboolean {
    if (!quit) {
      quit = true;
      gtk_main_quit();
    }
    return G_SOURCE_REMOVE;
  };
  g_timeout_add(2000, leave, nullptr);
  if (shell.view == nullptr) return (void)leave(nullptr);
  webkit_web_view_call_async_javascript_function(
      shell.view, "const ipc = window.__QUILLMAR_IPC__; if (ipc) await ipc.__beforeExit();", -1, nullptr, nullptr,
      nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer leave_fn) {
        GError* error = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (v != nullptr) g_object_unref(v);
        if (error != nullptr) g_error_free(error);
        reinterpret_cast<gboolean (*)(gpointer)>(leave_fn)(nullptr);
      },
      reinterpret_cast<gpointer>(leave));
}

int run_app(int argc, char** argv) {
  // The shell lives until the process ends; nothing is torn down at exit.
  auto* shell = new Shell();
  shell->options = parse_options(argc, argv);

  // A second launch hands over to the running instance here, before anything is touched.
  claim_single_instance(argc, argv);

  // Every start begins without service-worker registrations and cached responses; the rest of the
  // web view's data (local storage, IndexedDB) is kept. Failures are ignored.
  if (auto dirs = webview_dirs(app_identifier())) clear_webview_caches(webview_cache_folders(*dirs));

  std::unique_ptr<ThreadPool> host_runtime;
  try {
    host_runtime = make_host_runtime();
  } catch (const std::exception& e) {
    fatal("failed to build the application's async runtime: ", e.what());
  }

  shell->config = build_config_on_big_stack();

  // WebKitGTK's DMA-BUF renderer leaves parts of the window unrepainted on a range of X, GL and driver
  // stacks (a reader that stays on its loading text long after the page is painted); the shared-memory
  // path repaints reliably. A value the user set is kept.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);

  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    fatal("Failed to setup app: ", std::string("cannot open display: ") + (display != nullptr ? display : ""));
  }
  build_services(*shell);
  install_plugins(*shell);

  // Ready: window "main", then the setup step, then the page (so every request finds the state).
  create_main_window(*shell);
  install_view_services(*shell);
  serve_second_launches(*shell);
  bool tray_built = false;
  SetupShell setup_shell;
  setup_shell.build_tray = [shell, &tray_built] {
    auto failure = tray::build_tray(app_control(*shell));
    tray_built = !failure;
    return failure;
  };
  // With a tray, closing the window hides it; without one, closing ends the application.
  setup_shell.install_close_handler = [shell, &tray_built] { install_close_handler(*shell, tray_built); };
  setup_app(shell->state, std::move(host_runtime), setup_shell);
  load_app_page(*shell);

  gtk_main();
  save_window_state_now(*shell);
  return shell->exit_code;
}

}  // namespace qm::shell
