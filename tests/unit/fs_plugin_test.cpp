#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/plugins/fs_plugin.h"
#include "shell/save_dialog_grants.h"
#include "shell_test_support.h"

using namespace qm::test;
using qm::shell::FsScope;
using qm::shell::Json;
namespace fs = std::filesystem;

namespace {
// Each test gets a fresh temporary tree where home and outside are siblings, so outside lies
// beyond every scope root. The scope keeps the address of grants, and grants is declared before
// fs_cmds, so it is destroyed after the commands that use it.
struct FsFixture : ::testing::Test {
  TempDir tmp;
  fs::path home = tmp / "home";
  fs::path outside = tmp / "outside";
  qm::shell::SaveDialogGrants grants;
  qm::shell::PluginTable fs_cmds;
  void SetUp() override {
    fs::create_directories(home / "Documents");
    fs::create_directories(outside);
    // The variables map the scope's placeholders onto the temporary folders; $DOCUMENT is given as
    // its own root even though it lies inside $HOME.
    auto scope = std::make_shared<FsScope>(std::vector<std::string>{"$HOME/**", "$DOCUMENT/**"},
                                           FsScope::Variables{{"$HOME", home}, {"$DOCUMENT", home / "Documents"}}, &grants);
    fs_cmds = qm::shell::fs_plugin(scope);
  }
  // Joins rel onto home without normalizing it, so segments such as ".." reach the plugin as
  // written and the scope must resolve them.
  std::string p(const std::string& rel) const { return (home / rel).string(); }
};
}  // namespace

TEST_F(FsFixture, VaultWriteRoundTrip) {
  EXPECT_EQ(json_of(call(fs_cmds, "plugin:fs|exists", {{"path", p("Documents/vault")}})), false);
  auto mk = call(fs_cmds, "plugin:fs|mkdir", {{"path", p("Documents/vault/a")}, {"options", {{"recursive", true}}}});
  ASSERT_TRUE(mk.ok()) << error_of(mk);
  // The multibyte UTF-8 contents make the exact comparisons below fail if the text is altered on
  // the way to or from disk.
  auto w = call(fs_cmds, "plugin:fs|write_text_file", {{"path", p("Documents/vault/a/b.md")}, {"contents", "# 标题\n正文"}});
  ASSERT_TRUE(w.ok()) << error_of(w);
  EXPECT_EQ(read_text(home / "Documents/vault/a/b.md"), "# 标题\n正文");
  EXPECT_EQ(text_of(call(fs_cmds, "plugin:fs|read_text_file", {{"path", p("Documents/vault/a/b.md")}})), "# 标题\n正文");
  EXPECT_EQ(json_of(call(fs_cmds, "plugin:fs|exists", {{"path", p("Documents/vault")}})), true);
  // read_dir answers with a JSON array of entries, each with at least name and isFile; the one
  // file written is the only entry.
  const Json dir = json_of(call(fs_cmds, "plugin:fs|read_dir", {{"path", p("Documents/vault/a")}}));
  ASSERT_EQ(dir.size(), 1u);
  EXPECT_EQ(dir[0]["name"], "b.md");
  EXPECT_EQ(dir[0]["isFile"], true);
  // non-recursive mkdir of an existing folder fails; recursive succeeds
  EXPECT_FALSE(call(fs_cmds, "plugin:fs|mkdir", {{"path", p("Documents/vault")}}).ok());
  EXPECT_TRUE(call(fs_cmds, "plugin:fs|mkdir", {{"path", p("Documents/vault")}, {"options", {{"recursive", true}}}}).ok());
}

TEST_F(FsFixture, WriteFileBytesAsArrayOrBodyAndAppend) {
  // Bytes given as a JSON array of numbers; 255 is the top of the accepted range.
  ASSERT_TRUE(call(fs_cmds, "plugin:fs|write_file", {{"path", p("bin.dat")}, {"data", {0, 1, 255}}}).ok());
  EXPECT_EQ(read_text(home / "bin.dat"), std::string("\x00\x01\xff", 3));
  // With no data key the bytes come as the raw body (the third argument of call), and the file is
  // replaced, so only 07 08 remain.
  ASSERT_TRUE(call(fs_cmds, "plugin:fs|write_file", {{"path", p("bin.dat")}}, {7, 8}).ok());
  EXPECT_EQ(read_text(home / "bin.dat"), std::string("\x07\x08", 2));
  // The append option adds "z" after the existing 07 08 instead of truncating, giving three bytes.
  ASSERT_TRUE(call(fs_cmds, "plugin:fs|write_text_file", {{"path", p("bin.dat")}, {"contents", "z"}, {"options", {{"append", true}}}}).ok());
  EXPECT_EQ(read_text(home / "bin.dat"), std::string("\x07\x08z", 3));
  // A value of 256 is outside a byte, so the whole array is refused with an error naming the key
  // and the command, and nothing is written.
  EXPECT_EQ(error_of(call(fs_cmds, "plugin:fs|write_file", {{"path", p("x")}, {"data", {1, 256}}})),
            "invalid args `data` for command `write_file`: expected an array of bytes");
  EXPECT_EQ(std::get<qm::shell::ByteVec>(call(fs_cmds, "plugin:fs|read_file", {{"path", p("bin.dat")}}).value()),
            (qm::shell::ByteVec{7, 8, 'z'}));
}

TEST_F(FsFixture, RewriteKeepsPermissionsAndLeavesNoTemporaryFiles) {
  write_text(home / "keep.sh", "old");
  ::chmod((home / "keep.sh").c_str(), 0700);
  ASSERT_TRUE(call(fs_cmds, "plugin:fs|write_text_file", {{"path", p("keep.sh")}, {"contents", "new"}}).ok());
  struct stat st {};
  ::stat((home / "keep.sh").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Only the two entries remain in home after the rewrite, so no temporary file from writing
  // keep.sh is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 2);  // Documents, keep.sh
}

TEST_F(FsFixture, RefusesOutsideTheScopeAndBadArguments) {
  const std::string etc = "/etc/passwd";
  EXPECT_EQ(error_of(call(fs_cmds, "plugin:fs|read_file", {{"path", etc}})), "forbidden path: /etc/passwd");
  // The path starts under home but ".." leads to the outside folder; the error echoes the path as
  // the caller gave it.
  EXPECT_EQ(error_of(call(fs_cmds, "plugin:fs|exists", {{"path", p("../outside")}})), "forbidden path: " + p("../outside"));
  EXPECT_FALSE(call(fs_cmds, "plugin:fs|write_text_file", {{"path", p(".bashrc")}, {"contents", "x"}}).ok());
  EXPECT_FALSE(fs::exists(home / ".bashrc"));
  EXPECT_EQ(error_of(call(fs_cmds, "plugin:fs|exists", Json::object())),
            "invalid args `path` for command `exists`: missing required key path");
  // remove is not registered in this table, so the lookup fails before any scope check.
  EXPECT_EQ(error_of(call(fs_cmds, "plugin:fs|remove", {{"path", p("x")}})), "Command plugin:fs|remove not found");
}

TEST_F(FsFixture, SaveDialogFileOutsideScopeIsWritableButNotListable) {
  const fs::path chosen = outside / "notes.md";
  // Only this one file is granted; the checks below show that the grant allows writing it but not
  // reading it, listing its folder or writing a sibling.
  grants.grant(chosen);
  // The bytes 104 and 105 are the ASCII letters of "hi", which the next check reads back.
  auto w = call(fs_cmds, "plugin:fs|write_file", {{"path", chosen.string()}, {"data", {104, 105}}});
  ASSERT_TRUE(w.ok()) << error_of(w);
  EXPECT_EQ(read_text(chosen), "hi");
  EXPECT_FALSE(call(fs_cmds, "plugin:fs|read_dir", {{"path", outside.string()}}).ok());
  EXPECT_FALSE(call(fs_cmds, "plugin:fs|read_file", {{"path", chosen.string()}}).ok());
  EXPECT_FALSE(call(fs_cmds, "plugin:fs|write_file", {{"path", (outside / "other.md").string()}, {"data", {1}}}).ok());
}
