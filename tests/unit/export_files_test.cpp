// The export commands: name cleaning, the fallback folder, granted writes and reveal.
#include <gtest/gtest.h>
#include <poll.h>

#include "commands/commands.h"
#include "commands/export/export_files.h"
#include "commands/export/export_names.h"
#include "commands/export/reveal.h"
#include "commands/ocr/child_process.h"
#include "ocr_test_support.h"
#include "shell/save_dialog_grants.h"

namespace {

using namespace qmtest;
using namespace qm::exporting;

// The NUL and 0xFF bytes check that writes keep binary data as it is.
const qm::Bytes kData{'h', 'i', 0, 0xFF};

// Reserved characters become underscores. Leading and trailing whitespace, including Unicode
// spaces and tabs, is trimmed before dots. Trimming does not repeat, so ". a ." keeps its inner
// spaces. A name that ends up empty gets the default. Control bytes and inner spaces are kept.
TEST(ExportNames, CleaningTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a:b?.txt", "a_b_.txt"},
      {"\"*/:<>?\\|", "_________"},
      {" ..report.. ", "report"},
      {". a .", " a "},
      {"...", "quillmar-export"},
      {"", "quillmar-export"},
      {"\u3000\u00a0笔记.md\u2003\t", "笔记.md"},
      {"a\x01" "b.txt", "a\x01" "b.txt"},
      {"读书 笔记.md", "读书 笔记.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_export_name(c.in), c.out) << c.in;
}

TEST(ExportNames, ClashNames) {
  EXPECT_EQ(clash_name("notes.md", 2), "notes (2).md");
  // The number goes before the last extension only, and a name without an extension just gets the
  // suffix.
  EXPECT_EQ(clash_name("a.tar.gz", 2), "a.tar (2).gz");
  EXPECT_EQ(clash_name("report", 2), "report (2)");
  EXPECT_EQ(clash_name("quillmar-export", 999), "quillmar-export (999)");
}

// Fields are {desktop download folder, home, temp}. The desktop folder wins only if it exists,
// then home/Downloads if it exists, otherwise the temp folder.
TEST(ExportFallback, BaseFolderChoice) {
  TempDir dir;
  DownloadPlaces places{std::nullopt, dir / "home", dir / "tmp"};
  EXPECT_EQ(choose_export_base(places), dir / "tmp") << "no Downloads anywhere";
  fs::create_directories(dir / "home/Downloads");
  EXPECT_EQ(choose_export_base(places), dir / "home/Downloads");
  places.xdg_download = dir / "home/下载";
  EXPECT_EQ(choose_export_base(places), dir / "home/Downloads") << "a desktop folder that does not exist is passed over";
  fs::create_directories(dir / "home/下载");
  EXPECT_EQ(choose_export_base(places), dir / "home/下载");
  places = {std::nullopt, std::nullopt, dir / "tmp"};
  EXPECT_EQ(choose_export_base(places), dir / "tmp");
}

TEST(ExportFallback, HostPlacesTreatEmptyHomeAsUnset) {
  // Saves HOME and restores it at the end, because the host places are read from the process
  // environment.
  std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "", 1);
  EXPECT_FALSE(host_download_places().home);
  setenv("HOME", "/some/home", 1);
  EXPECT_EQ(host_download_places().home, fs::path("/some/home"));
  setenv("HOME", old.c_str(), 1);
}

TEST(ExportFallback, WritesNumberedNamesAndNeverOverwrites) {
  TempDir dir;
  fs::create_directories(dir / "home/Downloads");
  DownloadPlaces places{std::nullopt, dir / "home", dir / "tmp"};
  const fs::path folder = dir / "home/Downloads/Quillmar 导出";
  std::vector<std::string> written;
  // Three saves of one name land in a subfolder of Downloads, numbered from (2) on, and none
  // overwrites another.
  for (int i = 0; i < 3; ++i) written.push_back(save_into_export_folder(places, "notes.md", kData).value());
  EXPECT_EQ(written, (std::vector<std::string>{(folder / "notes.md").string(), (folder / "notes (2).md").string(),
                                               (folder / "notes (3).md").string()}));
  EXPECT_EQ(read_file(folder / "notes (2).md"), std::string("hi\0\xff", 4));
  // A name that cleans down to nothing is saved under the default name.
  EXPECT_EQ(save_into_export_folder(places, " ... ", kData).value(), (folder / "quillmar-export").string());

  write_file(folder / "full.txt", "old");
  // With "full.txt" and copies (2) through (999) all taken, the next save must fail and leave
  // every existing file unchanged.
  for (int n = 2; n <= 999; ++n) write_file(folder / clash_name("full.txt", n), "old");
  auto r = save_into_export_folder(places, "full.txt", kData);
  ASSERT_FALSE(r.ok());
  // rfind at position 0 checks that the error starts with this prefix; details may follow it.
  EXPECT_EQ(r.error().rfind("写入失败：同名文件过多", 0), 0u) << r.error();
  EXPECT_EQ(read_file(folder / "full.txt"), "old");
  EXPECT_EQ(read_file(folder / "full (999).txt"), "old");

  // A name with an embedded NUL is refused before any file is written.
  EXPECT_EQ(save_into_export_folder(places, std::string("a\0b", 3), kData).error(), "写入失败：文件名含有空字符");
}

TEST(ExportFallback, DownloadsThatIsAFile) {
  TempDir dir;
  write_file(dir / "home/Downloads", "not a folder");
  DownloadPlaces places{std::nullopt, dir / "home", dir / "tmp"};
  // A Downloads that is a regular file makes folder creation fail, and the OS error text is added
  // to the message.
  EXPECT_EQ(save_into_export_folder(places, "a.txt", kData).error(), "创建导出目录失败：Not a directory");
}

class ExportWrite : public ::testing::Test {
 protected:
  // The grants are one process-wide session object, so each test starts and ends with them empty.
  void SetUp() override { grants().clear(); }
  void TearDown() override { grants().clear(); }
  static qm::shell::SaveDialogGrants& grants() { return qm::shell::SaveDialogGrants::session(); }
  TempDir dir;
};

TEST_F(ExportWrite, EmptyPath) {
  // A path that is empty or only whitespace, including the ideographic space, is refused.
  for (std::string p : {"", "   ", "\u3000\t"}) EXPECT_EQ(write_export_file(p, kData).error(), "保存路径为空");
}

TEST_F(ExportWrite, GrantedPathCreatesFoldersAndReplaces) {
  std::string path = (dir / "a/b/c/out.md").string();
  // Grants the exact path. The write creates the missing folders a/b/c, and the second write
  // replaces the content.
  grants().grant(path);
  EXPECT_EQ(write_export_file(path, kData).value(), path);
  EXPECT_EQ(read_file(path), std::string("hi\0\xff", 4));
  EXPECT_EQ(write_export_file(path, {'x'}).value(), path);
  EXPECT_EQ(read_file(path), "x");
}

// Only the exact granted path may be written. A sibling, a path reaching it through the granted
// name and "..", and a relative name are all refused, and nothing is created.
TEST_F(ExportWrite, PathsTheDialogDidNotReturnAreRefused) {
  std::string path = (dir / "evil.sh").string();
  EXPECT_EQ(write_export_file(path, kData).error(), "写入失败：路径未经保存对话框授权");
  grants().grant((dir / "notes.md").string());
  EXPECT_EQ(write_export_file(path, kData).error(), "写入失败：路径未经保存对话框授权");
  EXPECT_EQ(write_export_file((dir / "notes.md/../evil.sh").string(), kData).error(),
            "写入失败：路径未经保存对话框授权");
  EXPECT_EQ(write_export_file("notes.md", kData).error(), "写入失败：路径未经保存对话框授权") << "relative";
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ExportWrite, FolderAndWriteFailures) {
  write_file(dir / "file", "x");
  std::string under_file = (dir / "file/sub/out.md").string();
  std::string onto_folder = dir.path().string();
  // Both paths are granted, so the errors below come from the filesystem and not from the grant
  // check.
  grants().grant(under_file);
  grants().grant(onto_folder);
  EXPECT_EQ(write_export_file(under_file, kData).error(), "创建目录失败：Not a directory");
  EXPECT_EQ(write_export_file(onto_folder, kData).error(), "写入失败：Is a directory");
}

// Records calls. show_items succeeds only when has_file_manager is set, and open_folder fails with
// open_error when that is not empty.
class FakeRevealer : public FileRevealer {
 public:
  bool has_file_manager = true;
  std::string open_error;
  std::vector<std::string> shown, opened;
  bool show_items(const std::string& uri) override {
    if (has_file_manager) shown.push_back(uri);
    return has_file_manager;
  }
  qm::Result<qm::Unit, std::string> open_folder(const std::string& folder) override {
    opened.push_back(folder);
    if (!open_error.empty()) return qm::fail(open_error);
    return qm::Unit{};
  }
};

TEST(ExportReveal, ShowsFilesAndFolders) {
  TempDir dir;
  write_file(dir / "读书 笔记.md", "x");
  // Registers both paths as written by the program; the reveal tests show only such paths, or
  // granted ones, may be revealed.
  qm::exporting::remember_written((dir / "读书 笔记.md").string());
  qm::exporting::remember_written(dir.path().string());
  FakeRevealer fm;
  EXPECT_TRUE(reveal_with((dir / "读书 笔记.md").string(), fm).ok());
  EXPECT_TRUE(reveal_with(dir.path().string(), fm).ok());
  ASSERT_EQ(fm.shown.size(), 2u);
  // The file URI percent-encodes the non-ASCII name and the space; the folder URI needs no
  // escaping.
  EXPECT_EQ(fm.shown[0], "file://" + dir.path().string() + "/%E8%AF%BB%E4%B9%A6%20%E7%AC%94%E8%AE%B0.md");
  EXPECT_EQ(fm.shown[1], "file://" + dir.path().string());
  EXPECT_TRUE(fm.opened.empty());
}

TEST(ExportReveal, FallsBackToOpeningTheFolder) {
  TempDir dir;
  write_file(dir / "a.md", "x");
  qm::exporting::remember_written((dir / "a.md").string());
  FakeRevealer fm;
  fm.has_file_manager = false;
  // When show_items fails, the revealer opens the containing folder instead and returns that
  // call's error unchanged.
  EXPECT_TRUE(reveal_with((dir / "a.md").string(), fm).ok());
  EXPECT_EQ(fm.opened, std::vector<std::string>{dir.path().string()});
  fm.open_error = "Failed to execute child process “xdg-open” (No such file or directory)";
  EXPECT_EQ(reveal_with((dir / "a.md").string(), fm).error(), fm.open_error);
}

TEST(ExportReveal, MissingPaths) {
  TempDir dir;
  fs::create_symlink(dir / "gone", dir / "dangling");
  FakeRevealer fm;
  // Missing files, dangling symlinks, relative paths and the empty path get the same error, and
  // the revealer is never called.
  for (std::string p : {(dir / "deleted.md").string(), (dir / "dangling").string(), std::string("relative.md"),
                        std::string("")}) {
    EXPECT_EQ(reveal_with(p, fm).error(), "文件不存在（可能已被移动或删除）") << p;
  }
  EXPECT_TRUE(fm.shown.empty() && fm.opened.empty());
}

TEST(ExportReveal, OnlyFilesThisProgramWroteOrWasGranted) {
  TempDir dir;
  write_file(dir / "private.key", "x");
  write_file(dir / "chosen.md", "x");
  FakeRevealer fm;
  // An existing file that was never written or granted is refused before the revealer is asked.
  EXPECT_EQ(reveal_with((dir / "private.key").string(), fm).error(), "只能显示本程序保存的文件");
  EXPECT_TRUE(fm.shown.empty() && fm.opened.empty());
  qm::shell::SaveDialogGrants::session().grant(dir / "chosen.md");
  EXPECT_TRUE(reveal_with((dir / "chosen.md").string(), fm).ok());
  // With no Downloads places, the save goes under dir, and its result path becomes revealable.
  auto saved = qm::exporting::save_into_export_folder({std::nullopt, std::nullopt, dir.path()}, "n.md", {1});
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(reveal_with(saved.value(), fm).ok());
  EXPECT_EQ(fm.shown.size(), 2u);
}

TEST(ExportReveal, HostRevealerWithoutBusRunsXdgOpen) {
  // No session bus: the host opens the folder with xdg-open, here a recording stand-in.
  TempDir dir;
  // A fake xdg-open that writes each argument on its own line to argv.txt.
  write_file(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (dir / "argv.txt").string() + "\"\n");
  fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
  write_file(dir / "out dir/a.md", "x");
  qm::exporting::remember_written((dir / "out dir/a.md").string());
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With no bus address and no display, the host revealer takes the xdg-open path, and PATH puts
  // the fake first.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("DISPLAY");
  setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_TRUE(reveal_export_file((dir / "out dir/a.md").string()).ok());
  setenv("PATH", old_path.c_str(), 1);
  // Waits up to about 2 s for the file, then 20 ms more so the script can finish writing.
  for (int i = 0; i < 200 && !fs::exists(dir / "argv.txt"); ++i) usleep(10000);
  usleep(20000);
  // The folder that contains the file, space included, arrives as a single argument.
  EXPECT_EQ(read_file(dir / "argv.txt"), (dir / "out dir").string() + "\n");
}

}  // namespace

namespace {

using namespace qmtest;

// Reads one line from a child's stdout, waiting at most `ms`.
std::string read_line(int fd, int ms) {
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // Each byte gets the full ms budget, so a slow line can take longer than ms in total. A
    // timeout, EOF or read error returns the partial line.
    if (poll(&p, 1, ms) <= 0 || read(fd, &c, 1) != 1 || c == '\n') return line;
    line += c;
  }
}

TEST(ExportReveal, HostRevealerAsksTheFileManagerOverDBus) {
  if (!fs::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "no dbus-daemon";
  TempDir dir;
  qm::proc::SpawnOptions capture;
  capture.capture_stdout = true;
  // --print-address=1 makes the private bus print its address on the captured stdout.
  auto bus = qm::proc::spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, capture);
  ASSERT_TRUE(bus.ok());
  std::string address = read_line(bus.value().stdout_fd, 5000);
  ASSERT_FALSE(address.empty());
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  auto fm = qm::proc::spawn({"/usr/bin/python3", QM_SOURCE_DIR "/tests/fixtures/fake_file_manager.py",
                             (dir / "calls.txt").string()},
                            capture);
  ASSERT_TRUE(fm.ok());
  // Waits until the fixture prints "ready" before revealing.
  EXPECT_EQ(read_line(fm.value().stdout_fd, 10000), "ready");

  write_file(dir / "读书 笔记.md", "x");
  qm::exporting::remember_written((dir / "读书 笔记.md").string());
  EXPECT_TRUE(reveal_export_file((dir / "读书 笔记.md").string()).ok());
  // Polls up to about 3 s for the fake file manager to record the call.
  for (int i = 0; i < 300 && read_file(dir / "calls.txt").empty(); ++i) usleep(10000);
  // The fixture records the file URI, then a tab, then a newline.
  EXPECT_EQ(read_file(dir / "calls.txt"),
            "file://" + dir.path().string() + "/%E8%AF%BB%E4%B9%A6%20%E7%AC%94%E8%AE%B0.md\t\n");

  // Ends each child's process group, waits for it, reaps it and closes its captured pipe.
  for (const auto& child : {fm.value(), bus.value()}) {
    qm::proc::end_process_group(child.pid, std::chrono::milliseconds(200));
    qm::proc::wait_exit(child.pid);
    qm::proc::reap(child.pid);
    close(child.stdout_fd);
  }
}

}  // namespace
