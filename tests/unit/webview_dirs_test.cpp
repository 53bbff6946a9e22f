// The web view's folders and the start-up clearing of its caches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/webview_dirs.h"

namespace fs = std::filesystem;

namespace {
// Sets environment variables for one test and restores them afterwards.
struct EnvGuard {
  // Each entry holds a variable name and its previous value, or nullopt when it was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const char* k, const char* v) {
    const char* old = std::getenv(k);
    saved.emplace_back(k, old ? std::optional<std::string>(old) : std::nullopt);
    if (v) setenv(k, v, 1); else unsetenv(k);
  }
  // Restoring in reverse means a variable set twice, like HOME below, ends with the value saved on
  // its first set.
  ~EnvGuard() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1); else unsetenv(it->first.c_str());
    }
  }
};
}  // namespace

TEST(WebviewDirs, FollowXdgThenHomeAndNothingWithoutEither) {
  EnvGuard env;
  env.set("HOME", "/h");
  // With XDG_DATA_HOME unset, the data folder falls back to HOME/.local/share, while the set
  // XDG_CACHE_HOME is used directly.
  env.set("XDG_DATA_HOME", nullptr);
  env.set("XDG_CACHE_HOME", "/c");
  auto d = qm::webview_dirs("app.id");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->data, fs::path("/h/.local/share/app.id/webkit"));
  EXPECT_EQ(d->cache, fs::path("/c/app.id/webkit"));
  env.set("HOME", nullptr);
  env.set("XDG_CACHE_HOME", nullptr);
  // With HOME and both XDG variables unset, no folders can be formed.
  EXPECT_FALSE(qm::webview_dirs("app.id"));
}

TEST(WebviewCaches, RemovesBothKindsKeepsSiblingsAndGoesOnAfterAFailure) {
  // The process id keeps concurrent runs apart, and leftovers from an earlier run are removed
  // first.
  const fs::path root = fs::temp_directory_path() / ("qm-caches-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const qm::WebviewDirs dirs{root / "data", root / "cache"};
  for (const auto& f : qm::webview_cache_folders(dirs)) {
    fs::create_directories(f / "sub");
    // A nested file makes sure the removal has to be recursive.
    std::ofstream(f / "sub" / "file") << "x";
  }
  // These storage folders beside the caches must survive the clearing.
  fs::create_directories(dirs.data / "storage" / "IndexedDB");
  fs::create_directories(dirs.data / "localstorage");
  const auto folders = qm::webview_cache_folders(dirs);
  ASSERT_GE(folders.size(), 2u);
  EXPECT_NE(folders[0].filename().string().find("serviceworkers"), std::string::npos);

  // The first removal fails: the others still run.
  std::vector<fs::path> tried;
  // The remover throws on its first call; tried equalling folders shows every folder was still
  // attempted, in order.
  qm::clear_webview_caches(folders, [&](const fs::path& p) {
    tried.push_back(p);
    if (tried.size() == 1) throw fs::filesystem_error("locked", p, std::make_error_code(std::errc::device_or_resource_busy));
    fs::remove_all(p);
  });
  EXPECT_EQ(tried, folders);
  EXPECT_TRUE(fs::exists(folders[0]));
  for (std::size_t i = 1; i < folders.size(); ++i) EXPECT_FALSE(fs::exists(folders[i]));

  qm::clear_webview_caches(folders);  // the real removal; missing folders are fine
  for (const auto& f : folders) EXPECT_FALSE(fs::exists(f));
  EXPECT_TRUE(fs::exists(dirs.data / "storage" / "IndexedDB"));
  EXPECT_TRUE(fs::exists(dirs.data / "localstorage"));
  fs::remove_all(root);
}
