// Test-only commands for the desktop services: close requests and the tray (test-hook builds only).
#include "shell/desktop_test_hooks_gtk.h"

#ifdef QM_TEST_HOOKS
#include "shell/main_window_gtk.h"
#include "tray/tray_gtk.h"

namespace qm::shell {

void register_desktop_test_commands(Shell& shell) {
  // A close request on "main", as the title bar's close button sends it.
  shell.router->add_host_command("__test_close", [&shell](PluginCall& call) {
    call.reply->send(Reply::value(nullptr));
    gtk_window_close(shell.window);
  });
  // {menu?: id, icon?: "left-up" | "left-down" | "right-up" | "double"}: feeds the tray handlers;
  // replies what was built and where a status icon sits.
  shell.router->add_host_command("__test_tray", [&shell](PluginCall& call) {
    auto& app = app_control(shell);
    if (call.args.contains("menu")) tray::on_tray_menu_event(app, call.args.value("menu", ""));
    if (call.args.contains("icon")) {
      using K = tray::IconEvent::Kind;
      const std::string kind = call.args.value("icon", "");
      tray::IconEvent e{K::Click, tray::Button::Left, tray::ButtonState::Up};
      if (kind == "left-down") e.state = tray::ButtonState::Down;
      if (kind == "right-up") e.button = tray::Button::Right;
      if (kind == "double") e.kind = K::DoubleClick;
      tray::on_tray_icon_event(app, e);
    }
    const auto s = tray::tray_status();
    call.reply->send(Reply::value({{"built", !s.backend.empty()},
                                   {"backend", s.backend},
                                   {"embedded", s.embedded},
                                   {"x", s.x},
                                   {"y", s.y},
                                   {"width", s.width},
                                   {"height", s.height}}));
  });
}

}  // namespace qm::shell
#endif
