// The main window's size, position and modes, kept between runs in ".window-state.json" in the
// application's configuration folder. Written when the application quits (and when the window is
// hidden to the tray); read when "main" is created. Visibility is never restored: "main" always
// starts shown.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::shell {

struct WindowState {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;
};

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where to put the window: size always, position only when it lands on a monitor.
struct Placement {
  int width = 0;
  int height = 0;
  std::optional<ScreenRect> position;  // x and y only; none: let the window centre itself
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;
};

// "$XDG_CONFIG_HOME/<app id>/.window-state.json", else "~/.config/<app id>/.window-state.json".
std::filesystem::path window_state_file(std::string_view app_id);

// The stored state of window "main"; none when the file is missing, unreadable or malformed.
std::optional<WindowState> load_window_state(const std::filesystem::path& file);
// Writes the state of window "main" (other windows' entries are kept), through a temporary file
// renamed into place. Creates the folder. False when writing failed.
bool save_window_state(const std::filesystem::path& file, const WindowState& state);

// Fits a stored state to the screens of this run: the size is at least the minimum and at most the
// largest monitor; the position is kept only when the window's top-left area lies on a monitor.
Placement fit_window_state(const WindowState& state, const std::vector<ScreenRect>& monitors, int min_width,
                           int min_height);

}  // namespace qm::shell
