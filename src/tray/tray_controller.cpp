/*
 * Maps menu ids, icon events, second launches and close requests to one of three actions. It
 * carries them out only through the AppControl and MainWindow interfaces, so these decisions hold
 * no GTK state.
 */
#include "tray/tray_controller.h"

namespace qm::tray {

Action action_for_menu(std::string_view id) {
  if (id == "show") return Action::ShowMainWindow;
  if (id == "quit") return Action::Quit;
  return Action::Nothing;
}

Action action_for_icon(const IconEvent& e) {
  // Presses and double-clicks are ignored, so one left click acts once, on its release.
  const bool left_release =
      e.kind == IconEvent::Kind::Click && e.button == Button::Left && e.state == ButtonState::Up;
  return left_release ? Action::ShowMainWindow : Action::Nothing;
}

void show_main_window(AppControl& app) {
  MainWindow* w = app.main_window();
  // Without a window labelled "main" there is nothing to bring back.
  if (w == nullptr) return;
  w->show();
  w->unminimize();
  w->focus();
}

void perform(AppControl& app, Action action) {
  switch (action) {
    case Action::ShowMainWindow:
      show_main_window(app);
      break;
    case Action::Quit:
      app.exit(0);
      break;
    case Action::Nothing:
      break;
  }
}

void on_tray_menu_event(AppControl& app, std::string_view id) { perform(app, action_for_menu(id)); }
void on_tray_icon_event(AppControl& app, const IconEvent& event) { perform(app, action_for_icon(event)); }

void on_second_instance(AppControl& app, const std::vector<std::string>&, const std::string&) {
  show_main_window(app);
}

bool on_main_window_event(AppControl& app, MainWindow& window, WindowEvent event, CloseAction on_close) {
  if (event != WindowEvent::CloseRequested) return false;
  // The shell never destroys "main" itself: quitting goes through the one exit path.
  if (on_close == CloseAction::Quit) {
    app.exit(0);
  } else {
    // Hiding keeps the window alive, so the tray's show action or a second launch can bring it
    // back.
    window.hide();
  }
  return true;
}

}  // namespace qm::tray
