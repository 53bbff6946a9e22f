// Host -> page event delivery and the WebDriver automation hook-up.
#include "shell/events_gtk.h"

#include <cstdio>

namespace qm::shell {

namespace {

// The event name and payload travel as arguments; no JSON is ever spliced into script text.
constexpr const char* kDeliver =
    "const ipc = window.__QUILLMAR_IPC__;"
    "if (ipc) ipc.__emit(name, JSON.parse(payload));";

// Completion handler for each delivery: the returned value and any error are released, and nothing
// else is done with them.
void delivered(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);  // page reloading or no bridge: ignored
}

}  // namespace

void drain_events(Shell& shell) {
  // take empties the queue even while there is no view, so events emitted before the view exists
  // are discarded rather than kept.
  for (auto& event : shell.bus->take()) {
    if (shell.view == nullptr) continue;
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "name", "s", event.name.c_str());
    g_variant_dict_insert(&args, "payload", "s", event.payload.c_str());
    // The dictionary becomes the function's arguments, matching the name and payload that kDeliver
    // reads. g_variant_dict_end also resets the dictionary.
    webkit_web_view_call_async_javascript_function(shell.view, kDeliver, -1, g_variant_dict_end(&args), nullptr,
                                                   nullptr, nullptr, delivered, nullptr);
  }
}

namespace {

// Every automation session drives the existing main view instead of getting a new one.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell.config.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Fields sscanf cannot read stay 0, so "1.2" gives 1.2.0 and an unparsable version gives 0.0.0.
  std::sscanf(shell.config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &shell);
}

}  // namespace

void enable_automation(Shell& shell) {
  webkit_web_context_set_automation_allowed(shell.context, TRUE);
  // shell is passed by address, so it must outlive the web context's signal.
  g_signal_connect(shell.context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace qm::shell
