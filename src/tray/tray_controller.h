// The tray icon, its menu and the ways back to the main window, as decisions without GTK: which
// menu item or icon event does what, and what a close request or a second launch does. The GTK layer
// (tray_gtk.cpp) translates platform events into these calls.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qm::tray {

inline constexpr const char* kTrayId = "main-tray";
inline constexpr const char* kTooltip = "Quillmar";

struct MenuItem {
  const char* id;
  const char* text;
};
// Plain, enabled items without accelerators, in this order.
inline constexpr MenuItem kMenu[] = {{"show", "显示主窗口"}, {"quit", "退出"}};

enum class Button { Left, Right, Middle };
enum class ButtonState { Down, Up };
struct IconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind;
  Button button = Button::Left;
  ButtonState state = ButtonState::Up;
};

enum class Action { Nothing, ShowMainWindow, Quit };

// Exact ids: "show" shows the window, "quit" ends the application; anything else does nothing.
Action action_for_menu(std::string_view id);
// Only the release of a left click shows the window; every other event is ignored.
Action action_for_icon(const IconEvent& event);

// The window labelled "main", as the handlers need it. Every step's failure is ignored.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual void show() = 0;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
  virtual void hide() = 0;
};

// What the handlers act on.
class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual MainWindow* main_window() = 0;  // null when there is no window "main"
  virtual void exit(int code) = 0;        // ends the event loop with this exit code
};

// Shows, un-minimises and focuses "main", each step regardless of the others; nothing without it.
void show_main_window(AppControl& app);
void perform(AppControl& app, Action action);

void on_tray_menu_event(AppControl& app, std::string_view id);
void on_tray_icon_event(AppControl& app, const IconEvent& event);
// A second launch: its arguments and working folder are ignored; the window comes back.
void on_second_instance(AppControl& app, const std::vector<std::string>& args, const std::string& cwd);

enum class WindowEvent { CloseRequested, Other };
enum class CloseAction { Hide, Quit };
// With a tray the window hides on close; without one nothing could bring it back or quit the
// application, so closing quits.
inline CloseAction close_action(bool tray_built) { return tray_built ? CloseAction::Hide : CloseAction::Quit; }
// Returns true when the shell must refuse the close: always for a close request (the window is
// hidden, or the application exits through its normal path).
bool on_main_window_event(AppControl& app, MainWindow& window, WindowEvent event, CloseAction on_close);

}  // namespace qm::tray
