/*
 * Tests the main window's saved geometry: a save and load round trip that keeps other entries in
 * the file, rejection of malformed or out-of-range files, fitting a state to the current monitors,
 * and finding the file's path from the environment.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/window_state.h"
#include "temp_dir.h"

using namespace qm::shell;
using qm::test::TempDir;

TEST(WindowState, SavesAndLoadsTheMainWindowKeepingOtherEntries) {
  TempDir dir;
  const auto file = dir.path() / "cfg" / ".window-state.json";
  std::filesystem::create_directories(file.parent_path());
  // An entry for another window must still be there after the save rewrites the file.
  std::ofstream(file) << R"({"popup": {"width": 10}})";
  ASSERT_TRUE(save_window_state(file, {1000, 700, 120, 80, true, false, true}));
  auto back = load_window_state(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1000);
  EXPECT_EQ(back->height, 700);
  EXPECT_EQ(back->x, 120);
  EXPECT_EQ(back->y, 80);
  EXPECT_TRUE(back->maximized);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("popup"), std::string::npos);
  EXPECT_EQ(text.find("visible"), std::string::npos) << "visibility is never stored";
}

TEST(WindowState, UnreadableFilesGiveNoState) {
  TempDir dir;
  // Each of these must load as nothing: an empty file, non-JSON, an array, a main that is not an
  // object, missing fields, a negative width and an oversized width.
  const char* bodies[] = {"", "garbage", "[]", R"({"main": 5})", R"({"main": {"width": 800}})",
                          R"({"main": {"width": -5, "height": 600, "x": 0, "y": 0}})",
                          R"({"main": {"width": 1e12, "height": 600, "x": 0, "y": 0}})"};
  for (const char* body : bodies) {
    const auto f = dir.write("s.json", body);
    EXPECT_FALSE(load_window_state(f)) << body;
  }
  EXPECT_FALSE(load_window_state(dir / "missing.json"));
}

TEST(WindowState, FitsSizeAndPositionToTheScreens) {
  const std::vector<ScreenRect> one = {{0, 0, 1920, 1080}};
  // The second monitor lies right of the first, so x 2000 falls on it; with only the first
  // monitor, that position is off every screen.
  const std::vector<ScreenRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    WindowState state;
    std::vector<ScreenRect> monitors;
    int w, h;
    bool positioned;
  } cases[] = {
      {"kept", {1000, 700, 100, 50}, one, 1000, 700, true},
      {"below the minimum", {400, 300, 100, 50}, one, 900, 600, true},
      {"larger than any monitor", {5000, 3000, 0, 0}, one, 1920, 1080, true},
      {"on the second monitor", {1000, 700, 2000, 100}, two, 1000, 700, true},
      {"monitor gone", {1000, 700, 2000, 100}, one, 1000, 700, false},
      {"far off screen", {1000, 700, -4000, -4000}, two, 1000, 700, false},
  };
  for (const auto& c : cases) {
    // 900 by 600 is the minimum: a smaller state is raised to it, and an oversized one shrinks to
    // the monitor. An unusable position is dropped rather than moved.
    auto p = fit_window_state(c.state, c.monitors, 900, 600);
    EXPECT_EQ(p.width, c.w) << c.name;
    EXPECT_EQ(p.height, c.h) << c.name;
    EXPECT_EQ(p.position.has_value(), c.positioned) << c.name;
    if (p.position) {
      EXPECT_EQ(p.position->x, c.state.x) << c.name;
    }
  }
}

TEST(WindowState, FileFollowsXdgConfigHome) {
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(window_state_file("app.id"), "/tmp/cfg/app.id/.window-state.json");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/tmp/h", 1);
  EXPECT_EQ(window_state_file("app.id"), "/tmp/h/.config/app.id/.window-state.json");
}
