/*
 * Tests the tray handlers against FakeApp, which plays both the application and its main window
 * and logs every call as a string. The checks cover the menu constants, exact matching of menu
 * ids, which icon events bring the window up, second launches, and close handling with and without
 * a tray. Each case compares the log with an expected sequence, and bringing the window up is
 * expected as show, unminimize, focus in that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray/tray_controller.h"

namespace tray = qm::tray;

namespace {

// Records every call on the window and the application.
struct FakeApp : tray::AppControl, tray::MainWindow {
  // Clearing has_window makes main_window return null, which lets a test check the handlers when
  // there is no window.
  bool has_window = true;
  std::vector<std::string> calls;
  tray::MainWindow* main_window() override { return has_window ? this : nullptr; }
  void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
  void show() override { calls.push_back("show"); }
  void unminimize() override { calls.push_back("unminimize"); }
  void focus() override { calls.push_back("focus"); }
  void hide() override { calls.push_back("hide"); }
};

const std::vector<std::string> kShown = {"show", "unminimize", "focus"};

}  // namespace

TEST(Tray, MenuHasTwoItemsInOrder) {
  ASSERT_EQ(std::size(tray::kMenu), 2u);
  EXPECT_STREQ(tray::kMenu[0].id, "show");
  EXPECT_STREQ(tray::kMenu[0].text, "显示主窗口");
  EXPECT_STREQ(tray::kMenu[1].id, "quit");
  EXPECT_STREQ(tray::kMenu[1].text, "退出");
  EXPECT_STREQ(tray::kTrayId, "main-tray");
  EXPECT_STREQ(tray::kTooltip, "Quillmar");
}

TEST(Tray, MenuIdsAreComparedExactly) {
  struct Case {
    std::string id;
    std::vector<std::string> calls;
  } cases[] = {{"show", kShown}, {"quit", {"exit 0"}}, {"Show", {}}, {"QUIT", {}}, {"", {}}, {"show ", {}}};
  for (const auto& c : cases) {
    FakeApp app;
    tray::on_tray_menu_event(app, c.id);
    EXPECT_EQ(app.calls, c.calls) << "id '" << c.id << "'";
  }
}

TEST(Tray, OnlyTheReleaseOfALeftClickShowsTheWindow) {
  using K = tray::IconEvent::Kind;
  using B = tray::Button;
  using S = tray::ButtonState;
  struct Case {
    const char* name;
    tray::IconEvent event;
    bool shows;
  } cases[] = {
      {"left down", {K::Click, B::Left, S::Down}, false},
      {"left up", {K::Click, B::Left, S::Up}, true},
      {"right down", {K::Click, B::Right, S::Down}, false},
      {"right up", {K::Click, B::Right, S::Up}, false},
      {"middle up", {K::Click, B::Middle, S::Up}, false},
      {"double click", {K::DoubleClick, B::Left, S::Up}, false},
      {"enter", {K::Enter}, false},
      {"move", {K::Move}, false},
      {"leave", {K::Leave}, false},
  };
  for (const auto& c : cases) {
    FakeApp app;
    tray::on_tray_icon_event(app, c.event);
    EXPECT_EQ(app.calls, c.shows ? kShown : std::vector<std::string>{}) << c.name;
  }
}

TEST(Tray, SecondLaunchShowsTheWindowAndIgnoresItsArguments) {
  FakeApp app;
  // The arguments and working folder of the second launch do not affect the calls made.
  tray::on_second_instance(app, {"quillmar", "/books/a.pdf"}, "/home/u");
  EXPECT_EQ(app.calls, kShown);

  FakeApp windowless;
  windowless.has_window = false;
  tray::on_second_instance(windowless, {}, "");
  tray::on_tray_menu_event(windowless, "show");
  // Without a window, neither the second-launch handler nor the show menu item makes any call.
  EXPECT_TRUE(windowless.calls.empty());
}

TEST(Tray, CloseHidesWithATrayAndQuitsWithoutOne) {
  FakeApp with_tray;
  // close_action(true) selects hiding, and the handler returns true for the close request.
  EXPECT_TRUE(tray::on_main_window_event(with_tray, with_tray, tray::WindowEvent::CloseRequested,
                                         tray::close_action(true)));
  EXPECT_EQ(with_tray.calls, std::vector<std::string>{"hide"});

  FakeApp without_tray;
  EXPECT_TRUE(tray::on_main_window_event(without_tray, without_tray, tray::WindowEvent::CloseRequested,
                                         tray::close_action(false)));
  EXPECT_EQ(without_tray.calls, std::vector<std::string>{"exit 0"});

  FakeApp other;
  // For any event other than a close request the handler returns false and calls nothing.
  EXPECT_FALSE(tray::on_main_window_event(other, other, tray::WindowEvent::Other, tray::CloseAction::Hide));
  EXPECT_TRUE(other.calls.empty());
}
