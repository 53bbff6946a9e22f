/*
 * Routes the view's script-dialog signal to a DialogService. Alerts and confirms are answered
 * synchronously by the service, and every other dialog type falls through to WebKit's default
 * handling.
 */
#include "shell/script_dialogs_gtk.h"

namespace qm::shell {

namespace {

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto& dialogs = **static_cast<std::shared_ptr<DialogService>*>(data);
  const std::string text = webkit_script_dialog_get_message(dialog);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      dialogs.alert_now(text);
      return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, dialogs.confirm_now(text));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void handle_script_dialogs(WebKitWebView* view, std::shared_ptr<DialogService> dialogs) {
  // The heap-held shared_ptr keeps the service alive across emissions and is freed by the
  // closure's destroy notify when the handler is disconnected or the view is finalized.
  auto* held = new std::shared_ptr<DialogService>(std::move(dialogs));
  g_signal_connect_data(view, "script-dialog", G_CALLBACK(on_script_dialog), held,
                        [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<DialogService>*>(p); },
                        GConnectFlags(0));
}

}  // namespace qm::shell
