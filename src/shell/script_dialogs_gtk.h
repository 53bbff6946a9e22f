// The page's alert() and confirm() as native boxes: confirm answers before the page's script goes
// on (Cancel is false); alert shows its box and lets the page continue. prompt() and the
// leave-page question keep WebKit's own handling.
#pragma once
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/dialog_service.h"

namespace qm::shell {

// Connects "script-dialog" of the view to the service (kept alive by the connection).
void handle_script_dialogs(WebKitWebView* view, std::shared_ptr<DialogService> dialogs);

}  // namespace qm::shell
