#include "shell/services_gtk.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "shell/acl.h"
#include "shell/app_paths.h"
#include "shell/dialog_service_gtk.h"
#include "shell/downloads_gtk.h"
#include "shell/fs_scope.h"
#include "shell/new_window.h"
#include "shell/link_scripts.h"
#include "shell/plugins/dialog_plugin.h"
#include "shell/plugins/fs_plugin.h"
#include "shell/plugins/opener_plugin.h"
#include "shell/plugins/path_plugin.h"
#include "shell/plugins/process_plugin.h"
#include "shell/plugins/secrets_plugin.h"
#include "shell/plugins/store_plugin.h"
#include "shell/plugins/updater_plugin.h"
#include "shell/process_control.h"
#include "shell/save_dialog_grants.h"
#include "shell/script_dialogs_gtk.h"
#include "shell/single_instance_gtk.h"

namespace qm::shell {

namespace {

// One reply rule for every plugin command: JSON, raw bytes, or a failure value.
Reply to_reply(PluginResult r) {
  constexpr auto kReplace = Json::error_handler_t::replace;  // invalid UTF-8 never breaks a reply
  if (!r.ok()) {
    const Json& f = r.error();
    if (f.is_string()) return Reply::failure(f.get<std::string>());
    return Reply{Reply::Kind::Failure, f.dump(-1, ' ', false, kReplace), {}, nullptr};
  }
  if (auto* bytes = std::get_if<ByteVec>(&r.value())) return Reply::raw(std::move(*bytes));
  return Reply::value_json(std::get<Json>(r.value()).dump(-1, ' ', false, kReplace));
}

qm::PluginHandler adapt(shell::PluginHandler handler) {
  return [handler](qm::PluginCall& call) {
    PluginRequest req;
    if (call.args.is_object()) req.args = call.args;
    if (call.content_type.rfind("application/octet-stream", 0) == 0) req.raw.assign(call.body.begin(), call.body.end());
    handler(std::move(req), [reply = call.reply](PluginResult r) { reply->send(to_reply(std::move(r))); });
  };
}

#ifdef QM_TEST_HOOKS
const char* test_env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}
void append_line(const char* file, const std::string& line) { std::ofstream(file, std::ios::app) << line << "\n"; }
#endif

std::shared_ptr<DialogService> make_dialogs(Shell& shell) {
#ifdef QM_TEST_HOOKS
  if (const char* script = test_env("QM_TEST_DIALOG_SCRIPT")) {
    std::ifstream in(script);
    Json answers = Json::parse(in, nullptr, false);
    const char* log = test_env("QM_TEST_DIALOG_LOG");
    return std::make_shared<ScriptedDialogs>(
        answers.is_discarded() ? Json::array() : answers,
        [](unsigned ms, std::function<void()> f) {
          g_timeout_add(ms, +[](gpointer p) -> gboolean {
            std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
            (*fn)();
            return G_SOURCE_REMOVE;
          }, new std::function<void()>(std::move(f)));
        },
        log != nullptr ? log : "");
  }
#endif
  return make_gtk_dialog_service([&shell] { return shell.window; });
}

// Lets the page persist its pending writes (at most two seconds), then `then`.
void flush_page(Shell& shell, std::function<void()> then) {
  run_with_deadline(
      [&shell](std::function<void()> done) {
        if (shell.view == nullptr) return done();
        auto* heap = new std::function<void()>(std::move(done));
        webkit_web_view_call_async_javascript_function(
            shell.view, "const ipc = window.__QUILLMAR_IPC__; if (ipc) await ipc.__beforeExit();", -1, nullptr,
            nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer p) {
              std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
              GError* error = nullptr;
              JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
              if (v != nullptr) g_object_unref(v);
              if (error != nullptr) g_error_free(error);
              (*fn)();
            },
            heap);
      },
      [](std::function<void()> fire) {
        g_timeout_add(2000, +[](gpointer p) -> gboolean {
          std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
          (*fn)();
          return G_SOURCE_REMOVE;
        }, new std::function<void()>(std::move(fire)));
      },
      std::move(then));
}

std::shared_ptr<ProcessControl> make_process_control(Shell& shell) {
  return std::make_shared<ProcessControl>(ProcessHooks{
      [&shell](std::function<void()> then) { flush_page(shell, std::move(then)); },
      [] { release_instance_claim(); },
      [] { return spawn_detached(relaunch_argv()); },
      // request_exit asks the page once more (nothing is pending by then) and leaves the loop.
      [&shell](int code) { request_exit(shell, code); },
  });
}

// The system's default handler of the address (the default browser for web addresses). Started
// without waiting: a handler started over D-Bus may take seconds, and the window must not freeze.
void open_external(const std::string& uri) {
  if (!is_web_address(uri)) return;  // mailto:, tel: and the rest stay closed
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer p) {
        std::unique_ptr<char, decltype(&g_free)> uri(static_cast<char*>(p), g_free);
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          std::fprintf(stderr, "[opener] cannot open %s: %s\n", uri.get(), error != nullptr ? error->message : "?");
          g_clear_error(&error);
        }
      },
      g_strdup(uri.c_str()));
}

void add_user_script(WebKitWebView* view, const std::string& origin, const std::string& source) {
  const std::string allow = origin + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

std::shared_ptr<DialogService> g_dialogs;

}  // namespace

void install_services(Shell& shell) {
  auto& router = *shell.router;
  router.set_permission_check([](const IpcCaller& caller, const std::string& name) {
    return Acl::built_in().check(caller.window_label, caller.origin, name);
  });

  set_instance_release(release_single_instance);
  g_dialogs = make_dialogs(shell);
  auto updater = std::make_shared<Updater>(built_in_updater_settings());
  auto emit = [&shell](const std::string& name, const Json& payload) { shell.app->emit(name, payload); };
  const PluginTable tables[] = {
      fs_plugin(std::make_shared<FsScope>(FsScope::for_this_user())),
      path_plugin([&shell] { return shell.app->resource_dir(); }),
      store_plugin(app_data_dir()),
      dialog_plugin(g_dialogs, SaveDialogGrants::session()),
      process_plugin(make_process_control(shell)),
      updater_plugin(updater, emit),
      secrets_plugin(),
      opener_plugin(),
  };
  for (const auto& table : tables) {
    for (const auto& [name, handler] : table) router.plugins().add(name, adapt(handler));
  }
  shell.open_external = open_external;
}

void install_view_services(Shell& shell) {
  handle_script_dialogs(shell.view, g_dialogs);
  // The Notion export calls Notion's API from the page, and that API answers no CORS preflight: its
  // address is exempt from the cross-origin checks in this view. Test builds exempt loopback too, where
  // the desktop tests run a stand-in that answers no preflight either.
  static const char* const cors_allowlist[] = {
      "https://api.notion.com/*",
#ifdef QM_TEST_HOOKS
      "http://127.0.0.1/*",
#endif
      nullptr};
  webkit_web_view_set_cors_allowlist(shell.view, cors_allowlist);
  add_user_script(shell.view, shell.config.origin(), shell_link_script());
  add_user_script(shell.view, shell.config.origin(), opener_link_script());
#ifdef QM_TEST_HOOKS
  // The desktop tests point the page's cloud service at a loopback fake (the page accepts only that).
  if (const char* base = test_env("QM_TEST_CLOUD_BASE"); base != nullptr && std::string(base).rfind("http://127.0.0.1:", 0) == 0) {
    add_user_script(shell.view, shell.config.origin(), "window.__QM_TEST_CLOUD_BASE__ = " + Json(base).dump() + ";");
  }
  // The desktop tests drive the shell as a returning user: the first-start guide would cover it.
  if (test_env("QM_TEST_GUIDE_SEEN") != nullptr) {
    add_user_script(shell.view, shell.config.origin(), R"(try { localStorage.setItem("qm.onboarding.v1", "done"); } catch (e) {})");
  }
#endif
  handle_downloads(shell.context, [](const std::string& path) {
#ifdef QM_TEST_HOOKS
    if (const char* log = test_env("QM_TEST_DOWNLOAD_LOG")) append_line(log, path);
#endif
  });
}

}  // namespace qm::shell
