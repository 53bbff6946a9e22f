/*
 * Keeps the geometry and modes of window "main" as one entry of a JSON object keyed by window
 * label, and fits a stored state to the monitors of the current run. read_json turns a missing,
 * unreadable, malformed or non-object file into an empty object. Because of that, loading simply
 * finds no entry, and saving starts fresh while still keeping other labels' entries. Loading
 * checks every field on its own. Saving rewrites the whole object through a temporary file.
 */
#include "shell/window_state.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace qm::shell {
namespace {

constexpr const char* kLabel = "main";
constexpr int kGrip = 48;  // this much of the window's top-left corner must be on a monitor to keep it there

nlohmann::json read_json(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nlohmann::json::object();
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, malformed text parses to a discarded value, which is not an object, so it
  // falls back to the empty object like a missing file.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

}  // namespace

std::filesystem::path window_state_file(std::string_view app_id) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // Only an absolute XDG_CONFIG_HOME is used; an empty or relative one falls through to HOME, and
  // without HOME the base becomes "/tmp/.config".
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : "/tmp") / ".config";
  }
  return base / std::string(app_id) / ".window-state.json";
}

std::optional<WindowState> load_window_state(const std::filesystem::path& file) {
  auto all = read_json(file);
  auto it = all.find(kLabel);
  if (it == all.end() || !it->is_object()) return std::nullopt;
  const auto& j = *it;
  auto num = [&](const char* k) -> std::optional<int> {
    auto v = j.find(k);
    if (v == j.end() || !v->is_number_integer()) return std::nullopt;
    auto n = v->get<long long>();
    // The bound keeps the cast to int lossless; one out-of-range field, say a width of 5'000'000,
    // makes num return none and so rejects the whole state below.
    if (n < -1'000'000 || n > 1'000'000) return std::nullopt;
    return static_cast<int>(n);
  };
  auto flag = [&](const char* k, bool def) {
    auto v = j.find(k);
    // A missing or non-boolean flag takes its default instead of rejecting the state, so
    // "decorated" falls back to true.
    return v != j.end() && v->is_boolean() ? v->get<bool>() : def;
  };
  auto w = num("width"), h = num("height"), x = num("x"), y = num("y");
  // x and y may be zero or negative (a monitor left of or above the origin), but a size must be
  // positive.
  if (!w || !h || !x || !y || *w <= 0 || *h <= 0) return std::nullopt;
  return WindowState{*w, *h, *x, *y, flag("maximized", false), flag("fullscreen", false), flag("decorated", true)};
}

bool save_window_state(const std::filesystem::path& file, const WindowState& s) {
  std::error_code ec;
  // Errors are ignored here; if the folder cannot be made, opening the temporary file fails and
  // the flush check returns false.
  std::filesystem::create_directories(file.parent_path(), ec);
  auto all = read_json(file);
  all[kLabel] = {{"width", s.width},         {"height", s.height},         {"x", s.x},
                 {"y", s.y},                 {"maximized", s.maximized},   {"fullscreen", s.fullscreen},
                 {"decorated", s.decorated}};
  // The process id keeps two running instances from writing the same temporary file.
  const auto tmp = file.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << all.dump(2);
    if (!out.flush()) {
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // On POSIX the rename replaces the old file in one step, so a reader sees either the old state
  // or the new one, never a partial file.
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

Placement fit_window_state(const WindowState& s, const std::vector<ScreenRect>& monitors, int min_width,
                           int min_height) {
  Placement p;
  p.maximized = s.maximized;
  p.fullscreen = s.fullscreen;
  p.decorated = s.decorated;
  // Width and height maxima are taken separately and may come from different monitors.
  int max_w = 0, max_h = 0;
  for (const auto& m : monitors) {
    max_w = std::max(max_w, m.width);
    max_h = std::max(max_h, m.height);
  }
  p.width = std::max(s.width, min_width);
  p.height = std::max(s.height, min_height);
  // Example: stored 3000 x 900, minimum 800 x 600, monitors 1920 x 1080 and 1280 x 1024 give 1920
  // x 900; the minimum wins over a smaller monitor, and with no monitors only the minimum applies.
  if (max_w > 0) p.width = std::max(min_width, std::min(p.width, max_w));
  if (max_h > 0) p.height = std::max(min_height, std::min(p.height, max_h));
  for (const auto& m : monitors) {
    // Uses the stored x and y and kGrip, not the fitted size. For a monitor at 1920,0 of 1920 x
    // 1080, x = 1900 passes (1900 >= 1872 and 1948 <= 3840), while x = 3800 fails because 3848 >
    // 3840.
    const bool on_monitor = s.x >= m.x - kGrip && s.x + kGrip <= m.x + m.width && s.y >= m.y - kGrip &&
                            s.y + kGrip <= m.y + m.height;
    if (on_monitor) {
      // The first monitor that matches wins; when none matches, position stays empty while the
      // size and mode flags are still applied.
      p.position = ScreenRect{s.x, s.y, p.width, p.height};
      break;
    }
  }
  return p;
}

}  // namespace qm::shell
