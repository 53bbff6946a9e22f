/*
 * Checks FsScope::allow and resolve_path against a real temporary tree with symlinks. The cases
 * cover allowed roots, hidden folders, "." and ".." segments, links that lead out, dangling links,
 * save-dialog grants and the PATH_MAX bound. Layout builds the tree once per test, and scope()
 * returns a new FsScope over it. Every scope shares Layout's grants by address, so a later grant
 * call affects a scope that is already built.
 */
#include <gtest/gtest.h>

#include <climits>

#include "shell/fs_scope.h"
#include "shell/save_dialog_grants.h"
#include "shell_test_support.h"

using qm::shell::FsAccess;
using qm::shell::FsScope;
using qm::shell::resolve_path;
using qm::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A home folder with Documents, an app data folder under .local/share, and an outside folder.
struct Layout {
  // The links are: escape, a folder inside Documents pointing to outside; dangling, pointing to a
  // file outside that does not exist; and docs-link, pointing from home back into Documents.
  TempDir tmp;
  fs::path home = tmp / "home";
  fs::path outside = tmp / "outside";
  fs::path app_data = home / ".local/share/cn.quillmar.quillmar";
  qm::shell::SaveDialogGrants grants;
  Layout() {
    fs::create_directories(home / "Documents/vault");
    fs::create_directories(home / ".ssh");
    fs::create_directories(app_data);
    fs::create_directories(outside);
    qm::test::write_text(outside / "secret.txt", "x");
    fs::create_directory_symlink(outside, home / "Documents/escape");
    fs::create_symlink(outside / "new-file", home / "Documents/dangling");
    fs::create_directory_symlink(home / "Documents", home / "docs-link");
  }
  // $APPDATA and $APPLOCALDATA name the same folder, and Downloads and Desktop are never created,
  // so a root is usable even when its folder does not exist.
  FsScope scope() {
    FsScope::Variables v = {{"$APPDATA", app_data},          {"$APPLOCALDATA", app_data},
                            {"$HOME", home},                 {"$DOCUMENT", home / "Documents"},
                            {"$DOWNLOAD", home / "Downloads"}, {"$DESKTOP", home / "Desktop"}};
    return FsScope({"$APPDATA/**", "$APPLOCALDATA/**", "$HOME/**", "$DOCUMENT/**", "$DOWNLOAD/**", "$DESKTOP/**"}, v,
                   &grants);
  }
};

}  // namespace

TEST(FsScope, AllowsUserFoldersAndRefusesEverythingElse) {
  Layout l;
  const FsScope scope = l.scope();
  const std::string h = l.home.string();
  struct Case {
    std::string path;
    bool allowed;
  };
  // Each case is checked for both Read and Write with the same expectation; in these cases access
  // mode never changes the answer, and only grants do.
  const Case cases[] = {
      {h + "/Documents/vault/a/b.md", true},
      {h + "/Documents", true},
      {h, true},
      {h + "/notes.txt", true},
      {l.app_data.string() + "/store.json", true},  // $APPDATA itself lies under a hidden folder
      {"/etc/passwd", false},
      {h + "/.ssh/id_ed25519", false},
      {h + "/.ssh", false},
      {h + "/.config/autostart/x.desktop", false},
      {h + "/.quillmar/quillmar.sqlite", false},
      {h + "/.local/share/other-app/x", false},
      {h + "/Documents/../../outside/secret.txt", false},
      {h + "/Documents/../.bashrc", false},
      {h + "/Documents/./vault/../vault/x.md", true},
      {h + "/Documents/escape/secret.txt", false},  // a link inside home pointing outside
      {h + "/Documents/dangling", false},           // a dangling link: writing would create outside
      {h + "/docs-link/vault/x.md", true},
      {h + "/nope/../../outside/secret.txt", false},
      {"relative/path.md", false},
      {"", false},
      {l.outside.string() + "/secret.txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope.allow(c.path, FsAccess::Read).has_value(), c.allowed) << c.path;
    EXPECT_EQ(scope.allow(c.path, FsAccess::Write).has_value(), c.allowed) << c.path;
  }
}

TEST(FsScope, OperatesOnTheResolvedPath) {
  Layout l;
  // The link is followed before ".." applies, so ".." climbs from Documents/vault to Documents and
  // the result is Documents/x.md rather than the lexical home/x.md.
  const auto p = l.scope().allow((l.home / "docs-link/vault/../x.md").string(), FsAccess::Write);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, l.home / "Documents/x.md");
  // A dangling link still resolves to its missing target, which is how the scope sees that writing
  // through it would land outside.
  EXPECT_EQ(*resolve_path(l.home / "Documents/dangling"), l.outside / "new-file");
}

TEST(FsScope, SaveDialogFilesAreWritableOnly) {
  Layout l;
  const FsScope scope = l.scope();
  const fs::path chosen = l.outside / "export.md";
  EXPECT_FALSE(scope.allow(chosen.string(), FsAccess::Write));
  l.grants.grant(chosen);
  EXPECT_TRUE(scope.allow(chosen.string(), FsAccess::Write));
  // A grant is matched after resolution, so an extra "." segment in the same path still matches.
  EXPECT_TRUE(scope.allow((l.outside / "." / "export.md").string(), FsAccess::Write));
  EXPECT_FALSE(scope.allow(chosen.string(), FsAccess::Read));
  EXPECT_FALSE(scope.allow(l.outside.string(), FsAccess::Read));
  EXPECT_FALSE(scope.allow((l.outside / "other.md").string(), FsAccess::Write));
  // Checking access does not use up a grant; the path stays granted.
  EXPECT_TRUE(l.grants.contains(chosen));
}

TEST(FsScope, LongPathsResolveLinearlyAndPathMaxIsRefused) {
  Layout l;
  // ".." climbing out of a missing part into a link is still followed
  EXPECT_EQ(*resolve_path(l.home / "nope/deeper/../../docs-link/vault"), l.home / "Documents/vault");
  std::string legal = l.home.string() + "/nope";
  while (legal.size() + 2 < PATH_MAX) legal += "/a";
  EXPECT_EQ(resolve_path(legal)->string(), legal);
  // 500000 repetitions of "a/" give a path of about one million bytes.
  const std::string too_long = l.home.string() + "/" + [] {
    std::string s;
    for (int i = 0; i < 500000; ++i) s += "a/";
    return s;
  }();
  EXPECT_FALSE(resolve_path(too_long));  // at once: the walk is linear and stops at PATH_MAX
  EXPECT_EQ(qm::shell::forbidden_path_message(too_long),
            "path too long: " + std::to_string(too_long.size()) + " bytes, the system allows at most 4095");
  // When resolution fails the scope refuses, whatever the roots would allow.
  EXPECT_FALSE(l.scope().allow(too_long, FsAccess::Read));
  // a link chain that grows the path past PATH_MAX is refused too
  fs::create_directory_symlink(legal.substr(0, PATH_MAX - 20), l.home / "long-link");
  EXPECT_FALSE(resolve_path(l.home / "long-link/more/and/more/names/past/the/limit/x"));
}
