// The plugin services the page reaches as "plugin:<plugin>|<command>".
#include "shell/plugins_gtk.h"

#include "shell/desktop_test_hooks_gtk.h"
#include "shell/test_commands.h"

namespace qm::shell {

void install_plugins(Shell& shell) {
#ifdef QM_TEST_HOOKS
  register_test_commands(*shell.router, *shell.app, *shell.shell_runtime);
  register_shell_test_commands(shell);
  register_desktop_test_commands(shell);
#endif
}

}  // namespace qm::shell
