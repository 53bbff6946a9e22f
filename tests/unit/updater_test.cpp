/*
 * Exercises the self-updater against a local fake HTTP server. A fixture builds a signed gzip tar
 * release and publishes a manifest pointing at it. Tests then drive Updater through check,
 * download and install, either directly or through the plugin command table. On success the whole
 * program folder must be replaced; on any refusal it must be untouched, with no staged folder left
 * beside it and an empty cache.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "minisign_support.h"
#include "shell/plugins/updater_plugin.h"
#include "shell/updater/updater.h"
#include "shell/updater/version.h"
#include "shell_test_support.h"

using namespace qm::test;
using qm::shell::Json;
namespace fs = std::filesystem;

// These expectations pin the rules: a leading v and spaces are ignored, missing parts count as
// zero, text after + does not count, parts compare as numbers so 10 beats 9, and unparsable text
// equals 0.0.0.
TEST(Version, ComparesLikeThePage) {
  using qm::shell::compare_versions;
  EXPECT_EQ(compare_versions("0.2.64", "0.2.64"), 0);
  EXPECT_EQ(compare_versions("v0.2.64", "0.2.64"), 0);
  EXPECT_EQ(compare_versions("0.2", "0.2.0"), 0);
  EXPECT_EQ(compare_versions("v0.2.65-beta", "0.2.64"), 1);
  EXPECT_EQ(compare_versions("0.2.64+build7", "0.2.64"), 0);
  EXPECT_EQ(compare_versions("0.10.0", "0.9.9"), 1);
  EXPECT_EQ(compare_versions("0.2.63", "0.2.64"), -1);
  EXPECT_EQ(compare_versions("x.y", "0.0.0"), 0);
  EXPECT_EQ(compare_versions(" 1.0.0 ", "0.99"), 1);
}

namespace {

// A release package: the gzip-compressed tar of a program folder holding `files` (name -> content).
std::string make_package(const fs::path& work, const std::map<std::string, std::string>& files) {
  // The fixture and a test may both build packages in the same work folder, so the source is wiped
  // first; otherwise the second package would still hold the first one's files.
  const fs::path src = work / "release-src";
  fs::remove_all(src);
  for (const auto& [name, content] : files) {
    write_text(src / name, content);
    fs::permissions(src / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  const fs::path out = work / "release.tar.gz";
  // Using -C with . archives the folder's contents rather than the folder itself, so entries sit
  // at the package root.
  const std::string cmd = "tar -czf '" + out.string() + "' -C '" + src.string() + "' .";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return read_text(out);
}

// Each test gets a fresh server, temporary folder and two keys: key matches the public key in
// settings(), and other signs packages that must be rejected.
struct UpdaterFixture : ::testing::Test {
  FakeHttpServer server;
  TempDir tmp;
  TestKey key, other;
  // Incompressible, so the package stays larger than one 64 KiB read.
  std::string program = [] {
    std::string s(200000, '\0');
    std::uint32_t x = 12345;
    // A linear congruential step whose top byte fills each character gives 200000 bytes that gzip
    // cannot shrink; the trailing text tells it apart from the old program.
    for (auto& c : s) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    return s + "new program";
  }();
  std::string package;
  fs::path installed = tmp / "app/quillmar";

  // The old app folder holds four top-level entries: the program, webext, ocr and only-in-old,
  // which the refusal test counts.
  void SetUp() override {
    write_text(installed, "old program");
    write_text(tmp / "app/webext/libquillmar-webext.so", "old extension");
    write_text(tmp / "app/ocr/ocr_pipeline.py", "old script");
    write_text(tmp / "app/only-in-old", "x");
    package = make_package(tmp / "work", {{"quillmar", program},
                                          {"webext/libquillmar-webext.so", "new extension"},
                                          {"ocr/ocr_pipeline.py", "new script"}});
  }
  // Nothing staged is left beside the program's folder.
  std::vector<std::string> beside_app() {
    std::vector<std::string> names;
    // Staged and backup folders start with .app, as .app.update-1 and .app.update-1.old do in the
    // swap test, so any such entry is a leftover.
    for (const auto& p : files_in(tmp.path())) {
      if (p.filename().string().rfind(".app", 0) == 0) names.push_back(p.filename().string());
    }
    return names;
  }

  // The current version 0.2.64 and platform linux-x86_64 match what publish() writes; the final
  // true is the loopback allowance that lets the plain-HTTP fake server be used.
  qm::shell::UpdaterSettings settings() {
    return {server.url("/latest.json"), key.public_key_setting(), "linux-x86_64", "0.2.64", installed,
            tmp / "cache/updates", true};
  }
  // The signature is supplied separately from the body, so a test can pair a valid signature with
  // altered bytes or sign with the wrong key.
  void publish(const std::string& version, const std::string& signature, const std::string& body) {
    server.route("/pkg.bin", {200, body});
    Json m = {{"version", version},
              {"notes", "修复若干问题\n更快"},
              {"pub_date", "2026-12-01T00:00:00Z"},
              {"platforms", {{"linux-x86_64", {{"url", server.url("/pkg.bin")}, {"signature", signature}}}}}};
    server.route("/latest.json", {200, m.dump()});
  }
  std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // Only the top level is listed. The error_code overload makes a missing folder, such as a
    // never-created cache, give an empty list instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
    return out;
  }
};

}  // namespace

TEST_F(UpdaterFixture, SameVersionIsNoUpdate) {
  // An equal version, the same with a v prefix and an older one all make check succeed with a null
  // value. A new Updater each round carries no earlier state.
  for (const char* v : {"0.2.64", "v0.2.64", "0.2.63"}) {
    publish(v, key.sign_setting(package), package);
    qm::shell::Updater u(settings());
    auto r = u.check();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r.value().is_null()) << v;
  }
}

TEST_F(UpdaterFixture, NewerReleaseDownloadsWithProgressAndInstalls) {
  publish("v0.2.65-beta", key.sign_setting(package), package);
  auto updater = std::make_shared<qm::shell::Updater>(settings());
  std::mutex mu;
  std::vector<Json> events;
  auto table = qm::shell::updater_plugin(updater, [&](const std::string& name, const Json& payload) {
    std::lock_guard lock(mu);
    EXPECT_EQ(name, "updater://progress");
    events.push_back(payload);
  });
  // check returns the release as JSON, with notes as body and pub_date as date, plus a rid that
  // names it in later calls.
  const Json release = json_of(call(table, "plugin:updater|check"));
  ASSERT_TRUE(release.is_object());
  EXPECT_EQ(release["version"], "v0.2.65-beta");
  EXPECT_EQ(release["currentVersion"], "0.2.64");
  EXPECT_EQ(release["body"], "修复若干问题\n更快");
  EXPECT_EQ(release["date"], "2026-12-01T00:00:00Z");

  // The channel passed in is echoed in every event, letting a caller match events to its request.
  auto r = call(table, "plugin:updater|download_and_install", {{"rid", release["rid"]}, {"channel", 7}});
  ASSERT_TRUE(r.ok()) << error_of(r);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "Started");
  // Progress chunk lengths must add up to the size Started reports. A package larger than one read
  // guarantees more than one Progress event.
  EXPECT_EQ(events.front()["data"]["contentLength"], package.size());
  EXPECT_EQ(events.back()["event"], "Finished");
  size_t sum = 0, chunks = 0;
  for (const auto& e : events) {
    EXPECT_EQ(e["channel"], 7);
    if (e["event"] == "Progress") sum += e["data"]["chunkLength"].get<size_t>(), ++chunks;
  }
  EXPECT_EQ(sum, package.size());
  EXPECT_GT(chunks, 1u);

  EXPECT_EQ(read_text(installed), program);
  struct stat st {};
  ::stat(installed.c_str(), &st);
  // The owner execute bit set in make_package must survive unpacking.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  // the whole folder is the new release's: extension and OCR script too, nothing of the old one left
  EXPECT_EQ(read_text(tmp / "app/webext/libquillmar-webext.so"), "new extension");
  EXPECT_EQ(read_text(tmp / "app/ocr/ocr_pipeline.py"), "new script");
  EXPECT_FALSE(fs::exists(tmp / "app/only-in-old"));
  EXPECT_TRUE(beside_app().empty());  // nothing staged left behind
  EXPECT_TRUE(files_in(tmp / "cache/updates").empty());
  // After a successful install the download is gone, so installing the same rid again is refused.
  EXPECT_EQ(error_of(call(table, "plugin:updater|install", {{"rid", release["rid"]}})), "the update has not been downloaded");
}

TEST_F(UpdaterFixture, UnverifiedPackagesAreRefusedAndNothingIsStaged) {
  std::string flipped = package;
  // Changing one byte leaves the signature valid for the original bytes but wrong for the served
  // body.
  flipped[123] ^= 0x20;
  const struct {
    const char* what;
    std::string signature, body, error_part;
  } cases[] = {
      {"other key", other.sign_setting(package), package, "signature was made with key"},
      {"flipped byte", key.sign_setting(package), flipped, "does not match its signature"},
  };
  for (const auto& c : cases) {
    publish("0.3.0", c.signature, c.body);
    qm::shell::Updater u(settings());
    auto rel = u.check();
    ASSERT_TRUE(rel.ok()) << rel.error();
    const auto rid = rel.value()["rid"].get<std::uint64_t>();
    auto d = u.download(rid, [](const std::string&, const Json&) {});
    ASSERT_FALSE(d.ok()) << c.what;
    EXPECT_NE(d.error().find(c.error_part), std::string::npos) << c.what << ": " << d.error();
    EXPECT_FALSE(u.install(rid).ok());
    EXPECT_EQ(read_text(installed), "old program") << c.what;
    // The app folder still has exactly its four original entries, so nothing was unpacked into it.
    EXPECT_EQ(files_in(installed.parent_path()).size(), 4u) << c.what;
    EXPECT_TRUE(beside_app().empty()) << c.what;
    EXPECT_TRUE(files_in(tmp / "cache/updates").empty()) << c.what;
  }
}

TEST_F(UpdaterFixture, APackageWithoutTheProgramIsNotInstalled) {
  // This package is validly signed but lacks the program file. Download succeeds, and install must
  // refuse before touching any old file, even the script the package carries.
  const std::string no_program = make_package(tmp / "work", {{"ocr/ocr_pipeline.py", "new script"}});
  publish("0.3.0", key.sign_setting(no_program), no_program);
  qm::shell::Updater u(settings());
  auto rel = u.check();
  ASSERT_TRUE(rel.ok()) << rel.error();
  const auto rid = rel.value()["rid"].get<std::uint64_t>();
  ASSERT_TRUE(u.download(rid, [](const std::string&, const Json&) {}).ok());
  auto r = u.install(rid);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "the update package holds no program quillmar");
  EXPECT_EQ(read_text(installed), "old program");
  EXPECT_EQ(read_text(tmp / "app/ocr/ocr_pipeline.py"), "old script");
  EXPECT_TRUE(beside_app().empty());
}

TEST(UpdaterSwap, WithoutExchangeAFailedSecondStepPutsTheOldFolderBack) {
  TempDir tmp;
  write_text(tmp / "app/quillmar", "old");
  write_text(tmp / ".app.update-1/quillmar", "new");
  int renames = 0;
  // The first function always fails with EINVAL, which pushes swap_in_folder onto the
  // rename-by-rename path of the second.
  qm::shell::FolderRenames failing{[](const fs::path&, const fs::path&) { return EINVAL; },
                                   [&](const fs::path& a, const fs::path& b) {
                                     if (++renames == 2) return EXDEV;  // staged -> installed fails
                                     return ::rename(a.c_str(), b.c_str()) == 0 ? 0 : errno;
                                   }};
  // The second rename fails, so the old folder must be restored under app, with the staged folder
  // and its .old backup both removed.
  auto r = qm::shell::swap_in_folder(tmp / ".app.update-1", tmp / "app", failing);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("the old folder is back"), std::string::npos) << r.error();
  EXPECT_EQ(read_text(tmp / "app/quillmar"), "old");
  EXPECT_FALSE(fs::exists(tmp / ".app.update-1"));
  EXPECT_FALSE(fs::exists(tmp / ".app.update-1.old"));

  // the same steps without a failure put the new folder in place
  write_text(tmp / ".app.update-2/quillmar", "new");
  // Starting the counter at 10 means ++renames never equals 2 again, so every rename succeeds.
  renames = 10;
  ASSERT_TRUE(qm::shell::swap_in_folder(tmp / ".app.update-2", tmp / "app", failing).ok());
  EXPECT_EQ(read_text(tmp / "app/quillmar"), "new");
  EXPECT_FALSE(fs::exists(tmp / ".app.update-2.old"));
}

TEST_F(UpdaterFixture, BadManifestsAndAddressesFailTheCheck) {
  const struct {
    FakeHttpServer::Reply reply;
    std::string error;
  } cases[] = {
      {{200, "<html>nope</html>"}, "update manifest could not be parsed: not a JSON object"},
      {{200, R"({"notes":"x"})"}, "update manifest could not be parsed: no version"},
      {{404, "missing"}, "update check failed: update server answered HTTP 404"},
      {{200, R"({"version":"0.3.0","platforms":{"windows-x86_64":{"url":"https://x/y","signature":"s"}}})"},
       "the update manifest has no package for linux-x86_64"},
      {{200, R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://x/y"}}})"},
       "update manifest has no signature for linux-x86_64"},
  };
  for (const auto& c : cases) {
    server.route("/latest.json", c.reply);
    qm::shell::Updater u(settings());
    auto r = u.check();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
  auto s = settings();
  s.allow_loopback_http = false;
  // With loopback disallowed, the http endpoint is refused before any request, and the error names
  // the address.
  EXPECT_EQ(qm::shell::Updater(s).check().error(), "refusing a non-HTTPS update address: " + s.endpoint);
  s.endpoint = "https://127.0.0.1:1/latest.json";  // nothing listens there
  EXPECT_NE(qm::shell::Updater(s).check().error().find("update check failed: "), std::string::npos);
}
