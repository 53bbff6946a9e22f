/*
 * Declares desktop test-command registration, compiled only when QM_TEST_HOOKS is defined.
 */
#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {
#ifdef QM_TEST_HOOKS
void register_desktop_test_commands(Shell& shell);
#endif
}  // namespace qm::shell
