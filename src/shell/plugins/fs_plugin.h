// plugin:fs — file reads and writes inside the page's file-system scope.
#pragma once
#include <memory>

#include "shell/fs_scope.h"
#include "shell/plugins/plugin_call.h"

namespace qm::shell {

// exists, mkdir, read_dir, read_file, read_text_file (bytes; the page decodes), write_file,
// write_text_file. The handle-based open/write have no caller and are not offered.
PluginTable fs_plugin(std::shared_ptr<const FsScope> scope);

}  // namespace qm::shell
