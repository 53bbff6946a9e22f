/*
 * Connects the GTK main window to the tray code and keeps its geometry between runs. One
 * ShellControl, made on the first app_control call, gives the tray show, hide, focus and exit, and
 * the delete-event handler lets the tray decision stop a close. Configure and window-state events
 * update a process-wide Tracked record, which restore_window_state seeds from the saved file and
 * save_window_state_now writes back.
 */
#include "shell/main_window_gtk.h"

#include <gdk/gdkx.h>

#include "lib/app_config.h"
#include "shell/window_state.h"

namespace qm::shell {
namespace {

// The last normal (not maximised, not full-screen) geometry of "main", and its modes.
struct Tracked {
  // Stays false until a normal geometry is recorded; until then nothing is saved.
  bool known = false;
  WindowState state;
};
// A function-local static shared by the signal handlers and the save path, with no lock.
Tracked& tracked() {
  static Tracked t;
  return t;
}

std::filesystem::path state_file() { return window_state_file(app_identifier()); }

class ShellControl final : public tray::AppControl, public tray::MainWindow {
 public:
  explicit ShellControl(Shell& shell) : shell_(shell) {}
  tray::MainWindow* main_window() override { return shell_.window != nullptr ? this : nullptr; }
  void exit(int code) override { request_exit(shell_, code); }
  void show() override { gtk_widget_show(GTK_WIDGET(shell_.window)); }
  void unminimize() override { gtk_window_deiconify(shell_.window); }
  void focus() override {
    // A real server timestamp lets the window manager raise us even without a user event.
    guint32 stamp = gtk_get_current_event_time();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell_.window));
    // Without a current event the stamp is GDK_CURRENT_TIME; on X11 it is replaced by the server's
    // time, while on other backends it stays as it is.
    if (stamp == GDK_CURRENT_TIME && gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) stamp = gdk_x11_get_server_time(gdk);
    gtk_window_present_with_time(shell_.window, stamp);
  }
  void hide() override {
    // Saved before hiding because save_window_state_now re-reads size and position only while the
    // window is visible.
    save_window_state_now(shell_);
    gtk_widget_hide(GTK_WIDGET(shell_.window));
  }

 private:
  Shell& shell_;
};

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // The tray flag comes from the object data set by install_close_handler; returning TRUE stops
  // GTK's default close.
  const bool tray_built = g_object_get_data(G_OBJECT(shell->window), "qm-tray-built") != nullptr;
  auto& control = app_control(*shell);
  return tray::on_main_window_event(control, *control.main_window(), tray::WindowEvent::CloseRequested,
                                    tray::close_action(tray_built))
             ? TRUE
             : FALSE;
}

// Mode flags are refreshed on every call, but size and position only in the normal state, so
// maximising never overwrites the geometry to restore; also called directly with a null event.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer) {
  GtkWindow* w = GTK_WINDOW(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const auto flags = gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState(0);
  auto& t = tracked();
  t.state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  t.state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  t.state.decorated = gtk_window_get_decorated(w);
  if (!t.state.maximized && !t.state.fullscreen) {
    gtk_window_get_size(w, &t.state.width, &t.state.height);
    gtk_window_get_position(w, &t.state.x, &t.state.y);
    t.known = true;
  }
  return FALSE;
}

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* e, gpointer) {
  auto& t = tracked();
  t.state.maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  t.state.fullscreen = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

}  // namespace

tray::AppControl& app_control(Shell& shell) {
  // Static: the Shell given on the first call is bound for the whole process, and later calls
  // return the same object whatever Shell they pass.
  static ShellControl control(shell);
  return control;
}

void install_close_handler(Shell& shell, bool tray_built) {
  if (shell.window == nullptr) return;
  if (tray_built) g_object_set_data(G_OBJECT(shell.window), "qm-tray-built", GINT_TO_POINTER(1));
  g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete), &shell);
}

void restore_window_state(Shell& shell) {
  auto stored = load_window_state(state_file());
  if (!stored) return;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(shell.window));
  std::vector<ScreenRect> monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
    monitors.push_back({r.x, r.y, r.width, r.height});
  }
  const auto place = fit_window_state(*stored, monitors, shell.config.window.min_width, shell.config.window.min_height);
  gtk_window_set_default_size(shell.window, place.width, place.height);
  if (place.position) {
    // GTK_WIN_POS_NONE so no placement policy overrides the explicit move.
    gtk_window_set_position(shell.window, GTK_WIN_POS_NONE);
    gtk_window_move(shell.window, place.position->x, place.position->y);
  }
  gtk_window_set_decorated(shell.window, place.decorated);
  if (place.maximized) gtk_window_maximize(shell.window);
  if (place.fullscreen) gtk_window_fullscreen(shell.window);
  // Seeds the record with what was applied, so a save before any configure event writes this
  // placement; an absent position is recorded as 0,0.
  tracked() = {true, {place.width, place.height, place.position ? place.position->x : 0,
                      place.position ? place.position->y : 0, place.maximized, place.fullscreen, place.decorated}};
}

void track_window_state(Shell& shell) {
  g_signal_connect(shell.window, "configure-event", G_CALLBACK(on_configure), nullptr);
  g_signal_connect(shell.window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
}

void save_window_state_now(Shell& shell) {
  if (shell.window == nullptr) return;
  if (gtk_widget_get_visible(GTK_WIDGET(shell.window))) on_configure(GTK_WIDGET(shell.window), nullptr, nullptr);
  if (tracked().known) save_window_state(state_file(), tracked().state);
}

}  // namespace qm::shell
