// plugin:dialog — open, save and message through a DialogService. Files chosen in the save
// dialog become writable for this session (SaveDialogGrants); files and folders chosen in the open
// dialog become readable by the book commands (OpenGrants).
#pragma once
#include <memory>

#include "shell/dialog_service.h"
#include "shell/open_grants.h"
#include "shell/plugins/plugin_call.h"

namespace qm::shell {

class SaveDialogGrants;

// open {options: {title, defaultPath, filters: [{name, extensions}], multiple, directory}}
//   -> null | path | [paths] (a list when multiple);
// save {options: {title, defaultPath, filters}} -> null | path;
// message {message, title, kind: "info"|"warning"|"error", okLabel, cancelLabel} -> true for OK.
PluginTable dialog_plugin(std::shared_ptr<DialogService> dialogs, SaveDialogGrants& grants,
                          OpenGrants& opened = OpenGrants::session());

}  // namespace qm::shell
