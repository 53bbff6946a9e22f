// The desktop's own dialogs: GtkFileChooserNative for files and folders (the portal's chooser where
// one runs), GtkMessageDialog for messages, both over window "main".
#pragma once
#include <gtk/gtk.h>

#include <memory>

#include "shell/dialog_service.h"

namespace qm::shell {

std::shared_ptr<DialogService> make_gtk_dialog_service(GtkWindow* parent);

}  // namespace qm::shell
