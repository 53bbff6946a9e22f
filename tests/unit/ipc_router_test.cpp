// The IPC router: sender checks, plugin commands behind the permission check, host commands, and
// replies finished on the main thread exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <thread>

#include "lib/json_limits.h"
#include "lib/thread_pool.h"
#include "test_fakes.h"
#include "shell/ipc_router.h"
#include "shell/shared_bytes.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;

using qm::testing_fakes::NullApp;

// A "main loop" the test drains by hand, so it can tell what ran on it.
struct FakeMain {
  // post can be called from pool threads while the test thread drains, so the queue is guarded.
  std::mutex mu;
  std::deque<std::function<void()>> queue;
  void post(std::function<void()> fn) {
    std::lock_guard l(mu);
    queue.push_back(std::move(fn));
  }
  // Pops one task under the lock and runs it unlocked, so a task may post further tasks; returns
  // how many ran once the queue is empty.
  int drain() {
    int n = 0;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard l(mu);
        if (queue.empty()) return n;
        fn = std::move(queue.front());
        queue.pop_front();
      }
      fn();
      ++n;
    }
  }
};

class IpcRouterTest : public ::testing::Test {
 protected:
  // Only the bodies the tests reach are filled in; check_book_path is left null.
  static qm::CommandBodies fake_bodies() {
    qm::CommandBodies bodies;
    bodies.check_book_path = nullptr;  // routing only
    // The answer reports path, size and last byte (-1 when empty), so a test can tell which form
    // the bytes arrived in.
    bodies.write_export_file = [](const std::string& path, const qm::Bytes& data) -> qm::Result<std::string, std::string> {
      return path + " <- " + std::to_string(data.size()) + " bytes, last " + std::to_string(data.empty() ? -1 : data.back());
    };
    bodies.ocr_output_path = [](const std::string& id) -> std::optional<std::string> { return "/out/" + id; };
    // Always fails with a coded CommandError so the tests see how structured failures are encoded.
    bodies.book_metadata = [](const std::string& p) -> qm::Result<nlohmann::ordered_json, qm::CommandError> {
      return qm::fail(qm::CommandError{10001, "path not found: " + p});
    };
    return bodies;
  }
  // Four plugins cover the reply paths. exists records the call and answers at once, dialog|open
  // answers later from a pool thread, read_file answers twice, and forgets never answers.
  IpcRouterTest() {
    router.plugins().add("plugin:fs|exists", [this](qm::PluginCall& call) {
      plugin_calls.push_back(call.name + " " + call.args.dump() + " " + call.caller.window_label);
      call.reply->send(qm::Reply::value(true));
    });
    router.plugins().add("plugin:dialog|open", [this](qm::PluginCall& call) {
      // Async: answers later from another thread.
      pool.post([reply = call.reply] { reply->send(qm::Reply::value("/picked.epub")); });
    });
    router.plugins().add("plugin:fs|read_file", [](qm::PluginCall& call) {
      call.reply->send(qm::Reply::raw({1, 2}));
      // This second send must be dropped; the tests expect the Bytes reply from the first send and
      // a single answer.
      call.reply->send(qm::Reply::value("second reply is ignored"));
    });
    router.plugins().add("plugin:fs|forgets", [](qm::PluginCall&) {});
    // The default check refuses only plugin:fs|remove and lets every other plugin through.
    router.set_permission_check([](const qm::IpcCaller&, const std::string& name) -> std::optional<std::string> {
      if (name == "plugin:fs|remove") return "Command " + name + " not allowed by ACL";
      return std::nullopt;
    });
  }

  // Builds a request that passes every sender check: the matching token, the main view, and a page
  // and origin on the router's scheme and host. Tests change one field to make it fail.
  qm::IpcRequest request(const std::string& name, const std::string& body = "{}") {
    qm::IpcRequest r;
    r.token = "secret";
    r.from_main_view = true;
    r.page_uri = "quillmar://localhost/index.html";
    r.origin_header = "quillmar://localhost";
    r.name = name;
    r.content_type = "application/json";
    r.body = body;
    return r;
  }

  // Routes and drains the fake main loop until the answer arrives; counts answers.
  qm::IpcAnswer route(qm::IpcRequest r) {
    answers = 0;
    std::optional<qm::IpcAnswer> got;
    const auto main_thread = std::this_thread::get_id();
    // The callback checks it runs on the test thread, which is the only one draining FakeMain. The
    // router must therefore hand even pool-thread replies back through its post function.
    router.route(std::move(r), [&](qm::IpcAnswer a) {
      EXPECT_EQ(std::this_thread::get_id(), main_thread);
      ++answers;
      got = std::move(a);
    });
    // Up to 200 rounds that sleep 5 ms when nothing ran give async replies from the pool about a
    // second to arrive.
    for (int i = 0; i < 200 && !got; ++i) {
      if (main.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more wait and drain after the answer lets a late duplicate reach the callback, where
    // answers would count it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    main.drain();
    EXPECT_TRUE(got.has_value());
    // On timeout the caller gets status 0 and an empty reply.
    return got.value_or(qm::IpcAnswer{0, {}});
  }

  FakeMain main;
  qm::ThreadPool pool{"test-ipc", 2};
  qm::ManagedState state;
  NullApp app;
  // Host command bodies run on the pool, not on the fake main loop.
  qm::Dispatcher dispatcher{fake_bodies(), [this](std::function<void()> t) { pool.post(std::move(t)); }, app, state};
  // Token, allowed origin and window label must match what request fills in; the last argument
  // hands work back to the fake main loop.
  qm::IpcRouter router{"secret", "quillmar://localhost", "main", dispatcher,
                       [this](std::function<void()> fn) { main.post(std::move(fn)); }};
  std::vector<std::string> plugin_calls;
  int answers = 0;
};

TEST_F(IpcRouterTest, RefusesWrongTokenOtherViewsAndForeignOrigins) {
  auto wrong_token = request("ocr_output_path", R"({"bookId":"b"})");
  wrong_token.token = "guess";
  auto other_view = request("ocr_output_path", R"({"bookId":"b"})");
  other_view.from_main_view = false;
  auto foreign_page = request("ocr_output_path", R"({"bookId":"b"})");
  foreign_page.page_uri = "http://127.0.0.1:8000/";
  auto look_alike = request("ocr_output_path", R"({"bookId":"b"})");
  // The host here only begins with the expected host, so a prefix comparison would wrongly accept
  // it.
  look_alike.page_uri = "quillmar://localhost.evil/index.html";
  auto foreign_origin = request("ocr_output_path", R"({"bookId":"b"})");
  foreign_origin.origin_header = "http://127.0.0.1:8000";
  // Each of the five requests differs from a valid one in a single field, and each must get 403
  // with a failure reply.
  for (auto* r : {&wrong_token, &other_view, &foreign_page, &look_alike, &foreign_origin}) {
    const auto a = route(*r);
    EXPECT_EQ(a.status, 403);
    EXPECT_FALSE(a.reply.ok());
  }
  // The unaltered request succeeds, so each refusal above came from its one changed field.
  EXPECT_EQ(route(request("ocr_output_path", R"({"bookId":"b"})")).reply.json, R"("/out/b")");
}

// Only Value replies get 200. Every failure gets 400, whether it comes from a missing command, the
// ACL, a coded error, a plugin that never answers, or a body that is not JSON.
TEST_F(IpcRouterTest, EncodesRepliesByOneRule) {
  struct Row {
    const char* name;
    const char* body;
    int status;
    qm::Reply::Kind kind;
    const char* json;
  } rows[] = {
      {"ocr_output_path", R"({"bookId":"b"})", 200, qm::Reply::Kind::Value, R"("/out/b")"},
      {"book_metadata", R"({"path":"/x"})", 400, qm::Reply::Kind::Failure, R"({"code":10001,"message":"path not found: /x"})"},
      {"nope", "{}", 400, qm::Reply::Kind::Failure, R"("Command nope not found")"},
      {"plugin:fs|nope", "{}", 400, qm::Reply::Kind::Failure, R"("Command plugin:fs|nope not found")"},
      {"plugin:fs|remove", "{}", 400, qm::Reply::Kind::Failure, R"("Command plugin:fs|remove not allowed by ACL")"},
      {"plugin:fs|exists", R"({"path":"/a"})", 200, qm::Reply::Kind::Value, "true"},
      {"plugin:dialog|open", "{}", 200, qm::Reply::Kind::Value, R"("/picked.epub")"},
      {"plugin:fs|forgets", "{}", 400, qm::Reply::Kind::Failure, R"("the command ended without a reply")"},
      {"ocr_output_path", "{not json", 400, qm::Reply::Kind::Failure, nullptr},
      {"ocr_output_path", "", 400, qm::Reply::Kind::Failure, nullptr},  // empty body = no arguments
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto a = route(request(row.name, row.body));
    EXPECT_EQ(a.status, row.status);
    EXPECT_EQ(a.reply.kind, row.kind);
    if (row.json != nullptr) EXPECT_EQ(a.reply.json, row.json);
    // answers stays at exactly one per request, including for the plugin that replies twice and
    // the one that never replies.
    EXPECT_EQ(answers, 1);
  }
  // Only exists records a call, which shows the caller's window label reaches the plugin as
  // "main".
  EXPECT_EQ(plugin_calls, (std::vector<std::string>{R"(plugin:fs|exists {"path":"/a"} main)"}));
  const auto bytes = route(request("plugin:fs|read_file"));
  EXPECT_EQ(bytes.reply.kind, qm::Reply::Kind::Bytes);
  EXPECT_EQ(bytes.reply.bytes, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(answers, 1);
}

// The check must run for plugin commands before the plugin is called, but never for host commands.
TEST_F(IpcRouterTest, PermissionCheckRunsBeforeAnyPluginButNotForHostCommands) {
  std::vector<std::string> checked;
  // The replacement refuses everything and records who asked, so the test can count how often it
  // ran.
  router.set_permission_check([&](const qm::IpcCaller& c, const std::string& name) -> std::optional<std::string> {
    checked.push_back(c.window_label + " " + c.origin + " " + name);
    return "refused";
  });
  EXPECT_EQ(route(request("plugin:fs|exists")).reply.json, R"("refused")");
  EXPECT_TRUE(plugin_calls.empty());
  // The host command still succeeds, and the log keeps its single entry, so host commands bypass
  // the check.
  EXPECT_EQ(route(request("ocr_output_path", R"({"bookId":"b"})")).status, 200);
  EXPECT_EQ(checked, (std::vector<std::string>{"main quillmar://localhost plugin:fs|exists"}));
}

// An octet-stream body reaches the plugin byte for byte, NUL included, while args stays an empty
// object and headers are read by lowercase name.
TEST_F(IpcRouterTest, RawBodiesReachPluginsUnparsed) {
  std::string seen;
  router.plugins().add("plugin:fs|write_file", [&](qm::PluginCall& call) {
    seen = call.body + "|" + call.args.dump() + "|" + call.headers["x-path"];
    call.reply->send(qm::Reply::value(nullptr));
  });
  auto r = request("plugin:fs|write_file", std::string("\x00\x01\xff", 3));
  r.content_type = "application/octet-stream";
  r.headers["x-path"] = "/a.bin";
  EXPECT_EQ(route(r).status, 200);
  EXPECT_EQ(seen, std::string("\x00\x01\xff", 3) + "|{}|/a.bin");
}

TEST_F(IpcRouterTest, ByteArgumentsOfHostCommandsComeAsARawBodyOrAsAnArray) {
  // raw body, the other arguments as percent-encoded JSON in X-QM-Args
  std::string body(3 * 1024 * 1024, 'x');
  body.back() = '\xfe';
  auto raw = request("write_export_file", body);
  raw.content_type = "application/octet-stream";
  raw.headers["x-qm-args"] = "%7B%22path%22%3A%22%2F%E5%AF%BC%E5%87%BA.md%22%7D";  // {"path":"/导出.md"}
  EXPECT_EQ(json::parse(route(raw).reply.json), "/导出.md <- 3145728 bytes, last 254");
  // an empty raw body is an empty file
  auto empty = request("write_export_file", "");
  empty.content_type = "application/octet-stream";
  empty.headers["x-qm-args"] = "%7B%22path%22%3A%22%2Fe.md%22%7D";
  EXPECT_EQ(json::parse(route(empty).reply.json), "/e.md <- 0 bytes, last -1");
  // the JSON array still works
  EXPECT_EQ(json::parse(route(request("write_export_file", R"({"path":"/a.md","data":[1,2,3]})")).reply.json),
            "/a.md <- 3 bytes, last 3");
  // a raw body without its arguments is an argument error
  auto bare = request("write_export_file", "abc");
  bare.content_type = "application/octet-stream";
  EXPECT_NE(json::parse(route(bare).reply.json).get<std::string>().find("invalid args `path`"), std::string::npos);
}

TEST_F(IpcRouterTest, DeepOrHugeJsonBodiesAreArgumentErrors) {
  // 200000 nested brackets are refused for host and plugin commands alike, with the same message
  // giving the 512-level limit.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  for (const char* name : {"ocr_output_path", "plugin:fs|exists"}) {
    const auto a = route(request(name, deep));
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(json::parse(a.reply.json), std::string("invalid args for command `") + name +
                                             "`: the body nests arrays and objects deeper than 512 levels");
  }
  // 512 levels are fine (the command then finds no arguments object)
  const auto ok = route(request("ocr_output_path", std::string(512, '[') + std::string(512, ']')));
  EXPECT_NE(json::parse(ok.reply.json).get<std::string>().find("`bookId`"), std::string::npos);
  // brackets inside strings do not count
  EXPECT_EQ(route(request("ocr_output_path", R"({"bookId":")" + std::string(2000, '[') + R"("})")).status, 200);
  // A bookId string of kMaxJsonBytes bytes plus its wrapper goes past the size limit. The error
  // stays under 300 bytes, so the body is not echoed back.
  const auto huge = route(request("ocr_output_path", R"({"bookId":")" + std::string(qm::kMaxJsonBytes, 'b') + R"("})"));
  EXPECT_EQ(huge.status, 400);
  EXPECT_LT(huge.reply.json.size(), 300u);
  EXPECT_NE(huge.reply.json.find("allowed (send bytes as a raw body)"), std::string::npos);
}

// Only paths under the "/__ipc/" prefix name a command, and the name is percent-decoded; "/__ipc/"
// alone yields the empty name. Each token is 64 characters and differs from call to call.
TEST(IpcPath, CommandNamesArePercentDecoded) {
  EXPECT_EQ(qm::ipc_command_from_path("/__ipc/read_book_bytes"), "read_book_bytes");
  EXPECT_EQ(qm::ipc_command_from_path("/__ipc/plugin%3Afs%7Cexists"), "plugin:fs|exists");
  EXPECT_EQ(qm::ipc_command_from_path("/__ipc/"), "");
  EXPECT_EQ(qm::ipc_command_from_path("/index.html"), std::nullopt);
  EXPECT_EQ(qm::ipc_command_from_path("/__ipcx/a"), std::nullopt);
  const auto a = qm::make_ipc_token(), b = qm::make_ipc_token();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

}  // namespace

// When the page sends the shared-bytes header, a byte reply of at least kSharedBytesMin is parked
// in SharedBytes. The JSON answer then carries only a ticket and the size, with shared_bytes set;
// take redeems the ticket for the bytes.
TEST_F(IpcRouterTest, LargeByteRepliesBecomeTicketsOnlyForPagesThatRedeemThem) {
  qm::SharedBytes shared;
  router.set_shared_bytes(&shared);
  // The reply is exactly kSharedBytesMin bytes, so reaching the minimum already counts as large.
  const std::size_t big = qm::kSharedBytesMin;
  router.plugins().add("plugin:fs|read_big", [big](qm::PluginCall& call) {
    call.reply->send(qm::Reply::raw(std::vector<std::uint8_t>(big, 7)));
  });
  auto redeeming = [this](const std::string& name) {
    auto r = request(name);
    r.headers[qm::kSharedBytesHeader] = qm::kSharedBytesHeaderValue;
    return r;
  };
  const auto ticket = route(redeeming("plugin:fs|read_big"));
  EXPECT_EQ(ticket.status, 200);
  EXPECT_TRUE(ticket.shared_bytes);
  const auto value = json::parse(ticket.reply.json);
  EXPECT_EQ(value["size"], big);
  auto taken = shared.take(value["ticket"].get<std::string>());
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), big);

  // Inline as before: a page that did not ask, small bytes, failures and values.
  const auto plain = route(request("plugin:fs|read_big"));
  EXPECT_FALSE(plain.shared_bytes);
  EXPECT_EQ(plain.reply.bytes.size(), big);
  // These give small bytes, a value, an ACL failure and an unknown command; none of them may
  // produce a ticket even though the header is present.
  for (const char* name : {"plugin:fs|read_file", "plugin:fs|exists", "plugin:fs|remove", "nope"}) {
    SCOPED_TRACE(name);
    const auto a = route(redeeming(name));
    EXPECT_FALSE(a.shared_bytes);
    EXPECT_EQ(a.reply.json.find("ticket"), std::string::npos);
  }
  // Nothing is left parked, since only the redeemed ticket was ever created.
  EXPECT_EQ(shared.pending(), 0u);
  // A refused sender gets no ticket either.
  auto foreign = redeeming("plugin:fs|read_big");
  foreign.token = "guess";
  // A sender refused with 403 never reaches the command, so nothing is parked for it.
  EXPECT_EQ(route(foreign).status, 403);
  EXPECT_EQ(shared.pending(), 0u);
}

TEST_F(IpcRouterTest, RepliesHeldInAMemoryFileGoAsTheyAreOrInline) {
  qm::SharedBytes shared;
  router.set_shared_bytes(&shared);
  std::vector<std::uint8_t> content(qm::kSharedBytesMin + 9);
  // The i % 251 pattern makes shifted or misplaced bytes show up in the comparisons.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i % 251);
  router.plugins().add("plugin:fs|read_held", [&content](qm::PluginCall& call) {
    // The reply carries a MemoryFile built from content instead of a byte vector.
    call.reply->send(qm::Reply::raw(std::move(qm::MemoryFile::of(content).value())));
  });
  auto r = request("plugin:fs|read_held");
  r.headers[qm::kSharedBytesHeader] = qm::kSharedBytesHeaderValue;
  const auto ticket = route(r);
  ASSERT_TRUE(ticket.shared_bytes);
  auto taken = shared.take(json::parse(ticket.reply.json)["ticket"].get<std::string>());
  ASSERT_TRUE(taken);
  // The ticket gives back the memory file itself, whose bytes read back equal to content.
  EXPECT_EQ(taken->bytes().value(), content);

  // For a page without the header, the router reads the memory file into bytes and clears the file
  // field before answering.
  const auto inline_reply = route(request("plugin:fs|read_held"));  // a page without the extension
  EXPECT_EQ(inline_reply.status, 200);
  EXPECT_FALSE(inline_reply.shared_bytes);
  EXPECT_EQ(inline_reply.reply.file, nullptr);
  EXPECT_EQ(inline_reply.reply.bytes, content);
}

TEST_F(IpcRouterTest, ABookFileIsParkedAsItIsAndReadInlineOnlyWhole) {
  qm::SharedBytes shared;
  router.set_shared_bytes(&shared);
  qm::test::TempDir dir;
  const std::string path = dir.write("book.pdf", std::string(qm::kSharedBytesMin + 9, 'b'));
  router.plugins().add("plugin:fs|read_book", [&path](qm::PluginCall& call) {
    // The reply wraps a descriptor of the book file on disk.
    auto file = qm::MemoryFile::of_regular_file(qm::UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
    call.reply->send(qm::Reply::raw(std::move(file.value())));
  });
  auto r = request("plugin:fs|read_book");
  r.headers[qm::kSharedBytesHeader] = qm::kSharedBytesHeaderValue;
  const auto ticket = route(r);
  ASSERT_TRUE(ticket.shared_bytes);
  EXPECT_EQ(json::parse(ticket.reply.json)["size"], qm::kSharedBytesMin + 9);
  auto taken = shared.take(json::parse(ticket.reply.json)["ticket"].get<std::string>());
  ASSERT_TRUE(taken);
  struct stat held {}, on_disk {};
  // Matching inode numbers show the parked file is the book's own descriptor.
  ASSERT_EQ(fstat(taken->fd(), &held), 0);
  ASSERT_EQ(stat(path.c_str(), &on_disk), 0);
  EXPECT_EQ(held.st_ino, on_disk.st_ino) << "the book's own descriptor, not a copy";

  // A book that shrinks between the command and the inline read is a failure, not short bytes.
  router.plugins().add("plugin:fs|read_shrinking", [&path](qm::PluginCall& call) {
    // The file is cut to 100 bytes after it was wrapped but before the reply is sent, so the
    // inline read finds fewer bytes than expected.
    auto file = qm::MemoryFile::of_regular_file(qm::UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
    EXPECT_EQ(truncate(path.c_str(), 100), 0);
    call.reply->send(qm::Reply::raw(std::move(file.value())));
  });
  const auto shrunk = route(request("plugin:fs|read_shrinking"));
  // The short read is reported as a 400 failure instead of handing back 100 bytes.
  EXPECT_EQ(shrunk.status, 400);
  EXPECT_EQ(json::parse(shrunk.reply.json), "reading the reply failed: the file shrank while it was read");
}
