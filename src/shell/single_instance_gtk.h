// The single-instance hand-over on the main loop.
#pragma once
#include "shell/shell_gtk.h"

namespace qm::shell {

// Runs before anything else is touched (no window, no cache clearing). When another Quillmar of
// this user and data folder runs, hands it this launch's arguments and ends the process with
// exit code 0. Otherwise keeps the claim and, once `serve_second_launches` ran, shows "main" for
// every later launch.
void claim_single_instance(int argc, char** argv);
void serve_second_launches(Shell& shell);
// Gives the claim up (a relaunch must find no running instance).
void release_single_instance();

}  // namespace qm::shell
