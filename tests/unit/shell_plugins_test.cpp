// Dialog, store, path, secrets and process plugins with fakes.
#include <gtest/gtest.h>

#include "shell/plugins/dialog_plugin.h"
#include "shell/plugins/path_plugin.h"
#include "shell/plugins/process_plugin.h"
#include "shell/plugins/secrets_plugin.h"
#include "shell/plugins/store_plugin.h"
#include "shell/save_dialog_grants.h"
#include "shell_test_support.h"

using namespace qm::test;
using qm::shell::Json;
namespace fs = std::filesystem;

// ScriptedDialogs answers each dialog call with the next script entry. An entry gives the dialog
// kind, the answer and an optional delayMs, and calls beyond the script get default answers.
TEST(DialogPlugin, AnswersFromTheScriptAndGrantsSavedFiles) {
  TempDir tmp;
  std::vector<unsigned> delays;
  // The scheduler records each delay and runs the reply at once, so every call() below completes
  // synchronously and the delays can be inspected afterwards.
  auto dialogs = std::make_shared<qm::shell::ScriptedDialogs>(
      Json::parse(R"([
        {"dialog": "open", "answer": "/home/u/Documents/vault"},
        {"dialog": "open", "answer": ["/a.epub", "/b.pdf"]},
        {"dialog": "save", "answer": ")" + (tmp / "out.md") + R"(", "delayMs": 400},
        {"dialog": "save", "answer": null},
        {"dialog": "message", "answer": false}
      ])"),
      [&](unsigned ms, std::function<void()> f) {
        delays.push_back(ms);
        f();
      },
      (tmp / "dialogs.log"));
  qm::shell::SaveDialogGrants grants;
  // dialog_plugin returns a command table keyed by names such as "plugin:dialog|open", which
  // call() looks up.
  auto t = qm::shell::dialog_plugin(dialogs, grants);

  EXPECT_EQ(json_of(call(t, "plugin:dialog|open", {{"options", {{"directory", true}, {"title", "选择 Obsidian vault 目录"}}}})),
            "/home/u/Documents/vault");
  EXPECT_EQ(json_of(call(t, "plugin:dialog|open", {{"options", {{"multiple", true}}}})), Json({"/a.epub", "/b.pdf"}));
  EXPECT_EQ(json_of(call(t, "plugin:dialog|save",
                         {{"options", {{"defaultPath", "notes.md"}, {"filters", {{{"name", "Markdown"}, {"extensions", {"md"}}}}}}}})),
            (tmp / "out.md"));
  // The path chosen in a save dialog is recorded in the grants.
  EXPECT_TRUE(grants.contains(tmp / "out.md"));
  EXPECT_TRUE(json_of(call(t, "plugin:dialog|save", {{"options", Json::object()}})).is_null());
  EXPECT_EQ(json_of(call(t, "plugin:dialog|message", {{"message", "删除？"}, {"cancelLabel", "取消"}})), false);
  // Beyond the script: cancelled / plain OK.
  EXPECT_TRUE(json_of(call(t, "plugin:dialog|open", {{"options", Json::object()}})).is_null());
  EXPECT_EQ(json_of(call(t, "plugin:dialog|message", {{"message", "好"}})), true);
  EXPECT_FALSE(dialogs->confirm_now("真的吗？"));

  // Every reply goes through the scheduler: index 0 and 1 are the two opens, and index 2 is the
  // first save, scripted with delayMs 400.
  EXPECT_EQ(delays[2], 400u);
  // Eight calls: five scripted, then open, message and confirm_now beyond the script, so calls()
  // records confirm_now as well.
  ASSERT_EQ(dialogs->calls().size(), 8u);
  EXPECT_EQ(dialogs->calls()[0]["options"]["title"], "选择 Obsidian vault 目录");
  EXPECT_EQ(dialogs->calls()[2]["options"]["filters"][0]["extensions"][0], "md");
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(tmp / "dialogs.log")),
                       std::istreambuf_iterator<char>(), '\n'),
            8);
}

TEST(DialogPlugin, OneSaveDialogAtATimeAndNoFilterThatMatchesNothing) {
  TempDir tmp;
  const std::string a = tmp / "a.md";
  const std::string b = tmp / "b";
  std::vector<std::function<void()>> pending;
  auto dialogs = std::make_shared<qm::shell::ScriptedDialogs>(
      Json::array({{{"dialog", "save"}, {"answer", a}}, {{"dialog", "save"}, {"answer", b}}}),
      [&](unsigned, std::function<void()> f) { pending.push_back(std::move(f)); });
  qm::shell::SaveDialogGrants grants;
  auto t = qm::shell::dialog_plugin(dialogs, grants);
  std::vector<Json> replies;
  // The table entry is invoked directly rather than through call(), because call() would block for
  // up to 20 s waiting for a reply that only arrives when a pending callback runs.
  auto save = [&](Json options) {
    t.at("plugin:dialog|save")(qm::shell::PluginRequest{{{"options", options}}, {}},
                                [&](qm::shell::PluginResult r) { replies.push_back(json_of(r)); });
  };
  save({{"defaultPath", "a.md"}, {"filters", {{{"name", "Markdown"}, {"extensions", {"md"}}}}}});
  // A filter whose only extension is empty matches no file name.
  save({{"defaultPath", "b"}, {"filters", {{{"name", "Quillmar 导出"}, {"extensions", {""}}}}}});
  // the second dialog opens only once the first has closed
  ASSERT_EQ(dialogs->calls().size(), 1u);
  ASSERT_EQ(pending.size(), 1u);
  pending[0]();
  EXPECT_EQ(replies, std::vector<Json>({a}));
  ASSERT_EQ(dialogs->calls().size(), 2u);
  // The second dialog opened only after the first reply, and the filter that matches nothing was
  // dropped, leaving an empty filters array.
  EXPECT_EQ(dialogs->calls()[1]["options"]["filters"], Json::array());
  pending[1]();
  EXPECT_EQ(replies, std::vector<Json>({a, b}));
  EXPECT_TRUE(grants.contains(b));
}

TEST(DialogPlugin, ConfirmTakesTheScriptedAnswerInOrder) {
  qm::shell::ScriptedDialogs d(Json::parse(R"([{"dialog":"confirm","answer":true},{"dialog":"confirm","answer":false}])"),
                               [](unsigned, std::function<void()> f) { f(); });
  d.alert_now("提示");  // not scripted: shown, nothing consumed
  EXPECT_TRUE(d.confirm_now("a"));
  EXPECT_FALSE(d.confirm_now("b"));
  // The script holds two confirms, so the third gets the default answer false.
  EXPECT_FALSE(d.confirm_now("c"));
}

TEST(StorePlugin, KeepsValuesInAFileAcrossInstances) {
  TempDir tmp;
  {
    // Each store file lives under the folder given here, so a second plugin on the same folder
    // sees what the first wrote.
    auto t = qm::shell::store_plugin(tmp.path());
    ASSERT_TRUE(call(t, "plugin:store|set", {{"path", "s.json"}, {"key", "a"}, {"value", {{"x", 1}}}}).ok());
    ASSERT_TRUE(call(t, "plugin:store|set", {{"path", "s.json"}, {"key", "b"}, {"value", "文"}}).ok());
    EXPECT_EQ(json_of(call(t, "plugin:store|length", {{"path", "s.json"}})), 2);
    EXPECT_EQ(json_of(call(t, "plugin:store|delete", {{"path", "s.json"}, {"key", "b"}})), true);
    // delete returns true only when the key existed; the repeat finds nothing.
    EXPECT_EQ(json_of(call(t, "plugin:store|delete", {{"path", "s.json"}, {"key", "b"}})), false);
  }
  // A fresh plugin reads the file from disk: "a" kept its object value and "b" stays deleted.
  auto t = qm::shell::store_plugin(tmp.path());
  EXPECT_EQ(json_of(call(t, "plugin:store|get", {{"path", "s.json"}, {"key", "a"}})), Json({{"x", 1}}));
  EXPECT_EQ(json_of(call(t, "plugin:store|keys", {{"path", "s.json"}})), Json({"a"}));
  EXPECT_EQ(json_of(call(t, "plugin:store|has", {{"path", "s.json"}, {"key", "b"}})), false);
  // A path that climbs out of the store folder is rejected with an error naming it.
  EXPECT_EQ(error_of(call(t, "plugin:store|get", {{"path", "../x.json"}, {"key", "a"}})), "invalid store path: ../x.json");
  write_text(tmp / "bad.json", "{not json");
  // An unparsable store file reads as having no entries instead of failing the command.
  EXPECT_EQ(json_of(call(t, "plugin:store|entries", {{"path", "bad.json"}})), Json::array());
}

TEST(PathPlugin, ResolvesWellKnownFolders) {
  TempDir tmp;
  ScopedEnv home("HOME", (tmp / "h"));
  ScopedEnv data("XDG_DATA_HOME", (tmp / "data"));
  ScopedEnv config("XDG_CONFIG_HOME", (tmp / "cfg"));
  // $HOME in user-dirs.dirs expands to the overridden HOME; desktop, absent from the file, falls
  // back to HOME/Desktop.
  write_text(tmp / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\nXDG_DOWNLOAD_DIR=\"/srv/dl\"\n");
  // The resource folder comes from the function given to path_plugin.
  auto t = qm::shell::path_plugin([] { return std::optional<fs::path>("/opt/quillmar/res"); });
  auto dir = [&](const char* name) { return json_of(call(t, "plugin:path|resolve_directory", {{"directory", name}})); };
  EXPECT_EQ(dir("home"), (tmp / "h"));
  EXPECT_EQ(dir("document"), (tmp / "h/文档"));
  EXPECT_EQ(dir("download"), "/srv/dl");
  EXPECT_EQ(dir("desktop"), (tmp / "h/Desktop"));
  // appData is XDG_DATA_HOME joined with the application id folder.
  EXPECT_EQ(dir("appData"), (tmp / "data/cn.quillmar.quillmar"));
  EXPECT_EQ(dir("resource"), "/opt/quillmar/res");
  // The extra path is normalised lexically: "vault/../a" under the document folder becomes "a".
  EXPECT_EQ(json_of(call(t, "plugin:path|resolve_directory", {{"directory", "document"}, {"path", "vault/../a"}})),
            (tmp / "h/文档/a"));
  EXPECT_EQ(error_of(call(t, "plugin:path|resolve_directory", {{"directory", "nowhere"}})), "unknown path: nowhere");
  // Paths are joined left to right and normalised: "/a/b" with "../c" gives "/a/c", and "d" then
  // gives "/a/c/d".
  EXPECT_EQ(json_of(call(t, "plugin:path|resolve", {{"paths", {"/a/b", "../c", "d"}}})), "/a/c/d");
}

TEST(SecretsPlugin, MemoryStoreRoundTripAndKeyRule) {
  // The factory supplies a memory store, so load reports storage "memory" and set reports
  // persisted false.
  auto t = qm::shell::secrets_plugin([] { return std::make_shared<qm::shell::MemorySecretStore>(); });
  EXPECT_EQ(json_of(call(t, "plugin:secrets|load")), Json({{"values", Json::object()}, {"storage", "memory"}}));
  // A value containing a double quote must round-trip unchanged through set and load.
  EXPECT_EQ(json_of(call(t, "plugin:secrets|set", {{"key", "qm.sync.token"}, {"value", "tok\"en"}})), Json({{"persisted", false}}));
  ASSERT_TRUE(call(t, "plugin:secrets|set", {{"key", "qm.sync.pw"}, {"value", "p"}}).ok());
  ASSERT_TRUE(call(t, "plugin:secrets|remove", {{"key", "qm.sync.pw"}}).ok());
  EXPECT_EQ(json_of(call(t, "plugin:secrets|load"))["values"], Json({{"qm.sync.token", "tok\"en"}}));
  // Only keys beginning with "qm." are accepted.
  EXPECT_EQ(error_of(call(t, "plugin:secrets|set", {{"key", "other"}, {"value", "v"}})),
            "invalid args `key` for command `set`: not a qm. key");
}

TEST(ProcessPlugin, RestartFlushesReleasesSpawnsThenQuits) {
  std::vector<std::string> steps;
  bool spawn_ok = true;
  std::function<void()> pending_flush;
  // The four hooks are flush (which receives the continuation), release, spawn and quit; each one
  // logs its name so the order can be checked.
  auto control = std::make_shared<qm::shell::ProcessControl>(qm::shell::ProcessHooks{
      [&](std::function<void()> then) {
        steps.push_back("flush");
        pending_flush = then;
      },
      [&] { steps.push_back("release"); },
      [&]() -> qm::Result<qm::Unit, std::string> {
        steps.push_back("spawn");
        if (spawn_ok) return qm::Unit{};
        return qm::fail(std::string("no exec"));
      },
      [&](int code) { steps.push_back("quit " + std::to_string(code)); }});
  auto t = qm::shell::process_plugin(control);

  std::optional<qm::shell::PluginResult> reply;
  t.at("plugin:process|restart")({}, [&](qm::shell::PluginResult r) { reply.emplace(std::move(r)); });
  EXPECT_EQ(steps, std::vector<std::string>{"flush"});  // nothing else until the page has flushed
  pending_flush();
  // Once flushing finishes, the rest runs in order: release, spawn, quit with code 0, then an ok
  // reply.
  EXPECT_EQ(steps, (std::vector<std::string>{"flush", "release", "spawn", "quit 0"}));
  EXPECT_TRUE(reply && reply->ok());

  steps.clear();
  spawn_ok = false;
  reply.reset();
  t.at("plugin:process|restart")({}, [&](qm::shell::PluginResult r) { reply.emplace(std::move(r)); });
  pending_flush();
  // When spawn fails, quit is never called and the reply carries the spawn error after "relaunch
  // failed: ".
  EXPECT_EQ(steps, (std::vector<std::string>{"flush", "release", "spawn"}));
  EXPECT_EQ(error_of(*reply), "relaunch failed: no exec");

  steps.clear();
  // exit flushes too; the reply is sent before quit runs with the requested code 3.
  t.at("plugin:process|exit")({Json{{"code", 3}}, {}}, [&](qm::shell::PluginResult) { steps.push_back("replied"); });
  pending_flush();
  EXPECT_EQ(steps, (std::vector<std::string>{"flush", "replied", "quit 3"}));
}

TEST(ProcessControl, DeadlineCallsOnceWhicheverComesFirst) {
  int calls = 0;
  std::function<void()> timer, finish;
  // The done callback is passed to both the finish hook and the timer hook; here the timer fires
  // first, so later finish and timer calls add nothing and the count stays at 1.
  qm::shell::run_with_deadline([&](std::function<void()> f) { finish = f; }, [&](std::function<void()> f) { timer = f; },
                               [&] { ++calls; });
  timer();
  finish();
  timer();
  EXPECT_EQ(calls, 1);
}

TEST(ProcessControl, RelaunchCommandLineIsThisProgram) {
  const auto argv = qm::shell::relaunch_argv();
  ASSERT_FALSE(argv.empty());
  // argv[0] names the running executable, the unit-test binary itself.
  EXPECT_EQ(fs::path(argv[0]).filename(), "qm_unit_tests");
  EXPECT_TRUE(qm::shell::spawn_detached({"/bin/true"}).ok());
  // A program that cannot be started makes spawn_detached report failure.
  EXPECT_FALSE(qm::shell::spawn_detached({"/nonexistent/program"}).ok());
}

#include "shell/downloads.h"
#include "shell/plugins/opener_plugin.h"

TEST(OpenerPlugin, RefusesEveryAddressAndPath) {
  auto t = qm::shell::opener_plugin();
  // Every command refuses any address or path, each with the same message shape.
  EXPECT_EQ(error_of(call(t, "plugin:shell|open", {{"path", "https://example.org/"}})), "not allowed to open https://example.org/");
  EXPECT_EQ(error_of(call(t, "plugin:opener|open_url", {{"url", "mailto:a@b.c"}})), "not allowed to open mailto:a@b.c");
  EXPECT_EQ(error_of(call(t, "plugin:opener|open_path", {{"path", "/etc"}})), "not allowed to open /etc");
}

TEST(Downloads, FreeNamesInTheDownloadsFolder) {
  TempDir tmp;
  ScopedEnv home("HOME", tmp / "h");
  ScopedEnv config("XDG_CONFIG_HOME", tmp / "cfg");
  // With no download folder in the config, the folder is HOME/Downloads, and download_folder
  // creates it.
  const fs::path dir = qm::shell::download_folder();
  EXPECT_EQ(dir, fs::path(tmp / "h") / "Downloads");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(qm::shell::free_download_path(dir, "反馈.json"), dir / "反馈.json");
  write_text(dir / "反馈.json", "x");
  write_text(dir / "反馈 (2).json", "x");
  // Traced: "反馈.json" and "反馈 (2).json" both exist, so the next free name is "反馈 (3).json".
  EXPECT_EQ(qm::shell::free_download_path(dir, "反馈.json"), dir / "反馈 (3).json");
  // Only the last component of the requested name is kept, so the result stays inside the folder.
  EXPECT_EQ(qm::shell::free_download_path(dir, "../../etc/passwd"), dir / "passwd");
  // An empty name falls back to "quillmar-export".
  EXPECT_EQ(qm::shell::free_download_path(dir, ""), dir / "quillmar-export");
}
