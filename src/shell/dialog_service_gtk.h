// The desktop's own dialogs: GtkFileChooserNative for files and folders (the portal's chooser where
// one runs), GtkMessageDialog for messages, both over window "main".
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "shell/dialog_service.h"

namespace qm::shell {

// `parent` gives the window the dialogs belong to (it may not exist yet when the service is made).
std::shared_ptr<DialogService> make_gtk_dialog_service(std::function<GtkWindow*()> parent);

}  // namespace qm::shell
