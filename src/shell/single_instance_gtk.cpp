/*
 * Ties the single-instance claim to the process and the GTK main loop. claim_single_instance runs
 * first: it exits with code 0 after a hand-over, keeps the primary in a function-local static, or
 * logs why the guard is off. serve_second_launches watches the listening socket, and each wake
 * passes every accepted hand-over to the tray's second-instance handler. release_single_instance
 * resets the static, which closes the socket.
 */
#include "shell/single_instance_gtk.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "lib/app_config.h"
#include "lib/data_dir.h"
#include "shell/main_window_gtk.h"
#include "shell/single_instance.h"

namespace qm::shell {
namespace {

std::unique_ptr<SingleInstance>& claimed() {
  static std::unique_ptr<SingleInstance> instance;
  return instance;
}

gboolean on_knock(gint, GIOCondition, gpointer data) {
  auto& instance = claimed();
  // Once the claim has been released, returning G_SOURCE_REMOVE drops this watch.
  if (!instance) return G_SOURCE_REMOVE;
  // One wake can cover several waiting launches, so this loops until accept_one returns nothing.
  while (auto handover = instance->accept_one()) {
    tray::on_second_instance(app_control(*static_cast<Shell*>(data)), handover->args, handover->cwd);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void claim_single_instance(int argc, char** argv) {
  Handover mine;
  for (int i = 0; i < argc; ++i) mine.args.emplace_back(argv[i]);
  if (char* cwd = ::getcwd(nullptr, 0)) {
    mine.cwd = cwd;
    std::free(cwd);
  }
  auto claim = SingleInstance::claim(instance_socket_name(app_identifier(), ::geteuid(), data_dir()), mine);
  switch (claim.outcome) {
    case SingleInstance::Outcome::HandedOver:
      std::exit(0);
    case SingleInstance::Outcome::Primary:
      claimed() = std::move(claim.primary);
      break;
    case SingleInstance::Outcome::Unguarded:
      std::fprintf(stderr, "[single-instance] running without the single-instance guard: %s\n", claim.error.c_str());
      break;
  }
}

void serve_second_launches(Shell& shell) {
  // &shell is the callback's data for as long as the watch lives, so the Shell must outlive it.
  if (claimed()) g_unix_fd_add(claimed()->fd(), G_IO_IN, on_knock, &shell);
}

void release_single_instance() { claimed().reset(); }

}  // namespace qm::shell
