// Test-only commands that need the window (test-hook builds only).
#include "shell/shell_gtk.h"
#include "shell/test_commands.h"

#ifdef QM_TEST_HOOKS
namespace qm::shell {

void register_shell_test_commands(Shell& shell) {
  shell.router->add_host_command("__test_window", [&shell](PluginCall& call) {
    int w = 0, h = 0, x = 0, y = 0;
    gtk_window_get_size(shell.window, &w, &h);
    gtk_window_get_position(shell.window, &x, &y);
    GdkScreen* screen = gtk_window_get_screen(shell.window);
    call.reply->send(Reply::value({{"title", gtk_window_get_title(shell.window)},
                                   {"width", w},
                                   {"height", h},
                                   {"x", x},
                                   {"y", y},
                                   {"screenWidth", gdk_screen_get_width(screen)},
                                   {"screenHeight", gdk_screen_get_height(screen)},
                                   {"visible", gtk_widget_get_visible(GTK_WIDGET(shell.window)) != 0},
                                   {"pageUri", webkit_web_view_get_uri(shell.view)}}));
  });
  // {width, height}: asks the window for a size (the window keeps its minimum).
  shell.router->add_host_command("__test_resize", [&shell](PluginCall& call) {
    gtk_window_resize(shell.window, call.args.value("width", 100), call.args.value("height", 100));
    call.reply->send(Reply::value(nullptr));
  });
  // {code}: the normal exit path, with the page's before-exit hook.
  shell.router->add_host_command("__test_exit", [&shell](PluginCall& call) {
    const int code = call.args.value("code", 0);
    call.reply->send(Reply::value(nullptr));
    request_exit(shell, code);
  });
}

}  // namespace qm::shell
#endif
