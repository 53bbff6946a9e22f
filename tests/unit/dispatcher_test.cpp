// The command dispatcher: one table over (command, arguments) -> outcome, with fake bodies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/dispatcher.h"
#include "lib/thread_pool.h"
#include "test_fakes.h"

namespace {

// The fake bodies never touch the pool; a non-owning handle to a dummy stands in for it.
std::shared_ptr<qm::DbPool> fake_pool() {
  // The deleter does nothing, so dropping the last handle never frees the static char. Every call
  // hands out the same address.
  static char dummy;
  return std::shared_ptr<qm::DbPool>(reinterpret_cast<qm::DbPool*>(&dummy), [](qm::DbPool*) {});
}

using nlohmann::json;
using qm::Reply;

using qm::testing_fakes::NullApp;

// What the fake bodies saw, for the "reached the body with ..." rows.
struct Seen {
  // Bodies run on pool threads while call() reads last, so mu guards it.
  std::mutex mu;
  std::string last;
  void set(std::string s) {
    std::lock_guard l(mu);
    last = std::move(s);
  }
};

// Each fake writes a text of its decoded arguments into seen and returns a fixed result. Some
// inputs fail on purpose to reach the error paths: "/missing", book id "bad", and every reveal.
// The lambdas capture seen by reference, so it must outlive the bodies.
qm::CommandBodies fake_bodies(Seen& seen) {
  qm::CommandBodies b;
  b.check_book_path = nullptr;  // routing only: every path is allowed
  b.read_book_bytes = [&](const std::string& p, const qm::ByteRange& r) -> qm::Result<qm::MemoryFile, qm::CommandError> {
    // "Whole" means offset 0 with length absent. {"length":0} is not whole and prints "from 0
    // length 0".
    const bool whole = r.offset == 0 && !r.length;
    seen.set("read " + p + (whole ? "" : " from " + std::to_string(r.offset) + " length " +
                                             (r.length ? std::to_string(*r.length) : std::string("absent"))));
    if (p == "/missing") return qm::fail(qm::CommandError{10001, "path not found: /missing"});
    // Three bytes, which is why byte rows expect "3".
    return std::move(qm::MemoryFile::of(qm::Bytes{1, 2, 3}).value());
  };
  b.book_metadata = [&](const std::string& p) -> qm::Result<nlohmann::ordered_json, qm::CommandError> {
    seen.set("meta " + p);
    // Always fails with code 10001, so book_metadata rows test the CommandError object reply.
    return qm::fail(qm::CommandError{10001, "path not found: " + p});
  };
  b.import_book_from_path = [&](qm::DbPool&, const std::string& id, const std::string& p)
      -> qm::Result<nlohmann::ordered_json, qm::CommandError> {
    seen.set("import " + id + " " + p);
    return nlohmann::ordered_json{{"id", id}, {"path", p}};
  };
  b.delete_book_link = [&](qm::DbPool&, const std::string& id) -> qm::Result<qm::Unit, qm::CommandError> {
    seen.set("delete " + id);
    return qm::Unit{};
  };
  b.ocr_probe = [&](qm::AppHandle&) {
    seen.set("probe");
    return nlohmann::ordered_json{{"available", false}};
  };
  b.ocr_start = [&](qm::AppHandle&, const std::shared_ptr<qm::OcrTaskRegistry>& reg,
                    const qm::ocr::StartArgs& a) -> qm::Result<std::string, std::string> {
    // The dispatcher must pass the registry it took from managed state, never a null one.
    EXPECT_NE(reg, nullptr);
    auto opt = [](auto v) { return v ? std::to_string(*v) : std::string("absent"); };
    seen.set("start " + a.book_id + " " + a.src_path + " dpi=" + opt(a.dpi) + " max=" + opt(a.max_pages) +
             " resume=" + (a.resume ? (*a.resume ? "true" : "false") : "absent") + " engine=" + a.engine.value_or("absent"));
    // A plain string error, which reaches the caller as a Text reply.
    if (a.book_id == "bad") return qm::fail(std::string("OCR 失败"));
    return std::string("task-1");
  };
  b.ocr_cancel = [&](qm::OcrTaskRegistry&, const std::string& id) {
    seen.set("cancel " + id);
    // Only "task-1" counts as cancelled, giving the true and false rows.
    return id == "task-1";
  };
  b.ocr_output_path = [&](const std::string& id) -> std::optional<std::string> {
    seen.set("output " + id);
    if (id == "none") return std::nullopt;
    return "/out/" + id + ".pdf";
  };
  b.ocr_discard = [&](const std::string& id) {
    seen.set("discard " + id);
    return true;
  };
  b.write_export_file = [&](const std::string& p, const qm::Bytes& d) -> qm::Result<std::string, std::string> {
    seen.set("write " + p + " " + std::to_string(d.size()));
    return p;
  };
  b.reveal_export_file = [&](const std::string& p) -> qm::Result<qm::Unit, std::string> {
    seen.set("reveal " + p);
    // Always fails with a string, so reveal rows expect Text even though the body ran.
    return qm::fail(std::string("无法打开文件夹"));
  };
  b.save_export_fallback = [&](const std::string& f, const qm::Bytes& d) -> qm::Result<std::string, std::string> {
    seen.set("fallback " + f + " " + std::to_string(d.size()));
    return "/home/x/Downloads/" + f;
  };
  return b;
}

// Value is a success JSON, Bytes a binary reply, CommandError an error that is a JSON object, Text
// an error that is a JSON string, and NotFound an unknown command name.
enum class Kind { Value, Bytes, CommandError, Text, NotFound };

struct Outcome {
  Kind kind;
  std::string json;  // reply JSON (Value/CommandError/Text)
  std::string seen;  // what the body saw; empty when it must not run
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    // Registers the shared state under the names the dispatcher looks up for commands that need a
    // pool or a registry.
    state.manage(fake_pool(), "DbPool");
    state.manage(std::make_shared<qm::OcrTaskRegistry>(), "OcrTaskRegistry");
  }
  // Runs one request; task commands run on `pool`, so this waits for the reply.
  Outcome call(const std::string& name, const std::string& args_json) {
    // Cleared first, so a body that never ran leaves "" for comparison with row.seen.
    seen.set("");
    std::mutex mu;
    std::condition_variable cv;
    std::optional<Reply> got;
    auto reply = qm::make_responder([&](Reply r) {
      std::lock_guard l(mu);
      got = std::move(r);
      cv.notify_all();
    });
    // handle returns false for an unknown name and no reply is awaited.
    if (!dispatcher.handle(name, json::parse(args_json), reply)) return {Kind::NotFound, "", ""};
    reply.reset();
    std::unique_lock l(mu);
    // Bounded at 5 s, so a lost reply fails the expectation below instead of hanging.
    cv.wait_for(l, std::chrono::seconds(5), [&] { return got.has_value(); });
    EXPECT_TRUE(got.has_value()) << name;
    // Takes seen's lock, because the body that set last ran on another thread.
    std::lock_guard sl(seen.mu);
    if (got->kind == Reply::Kind::Bytes) {
      // A byte reply carries its data either as a file or as inline bytes; the size is taken from
      // whichever is present.
      return {Kind::Bytes, std::to_string(got->file ? got->file->size() : got->bytes.size()), seen.last};
    }
    if (got->kind == Reply::Kind::Value) return {Kind::Value, got->json, seen.last};
    // Errors are told apart by shape: a JSON object is a CommandError, anything else (a string) is
    // Text.
    return {json::parse(got->json).is_object() ? Kind::CommandError : Kind::Text, got->json, seen.last};
  }

  // Declaration order matters: seen, state, app and pool are built before dispatcher, which takes
  // all of them in its initializer.
  Seen seen;
  qm::ManagedState state;
  NullApp app;
  qm::ThreadPool pool{"test-shell", 4};
  // Task commands are posted to the four-thread pool, so replies arrive asynchronously.
  qm::Dispatcher dispatcher{fake_bodies(seen), [this](std::function<void()> t) { pool.post(std::move(t)); }, app,
                            state};
};

struct Row {
  const char* name;
  const char* args;
  Kind kind;
  const char* expect;  // reply JSON for Value/CommandError, a substring for Text, "" to skip
  const char* seen;    // what the body saw; "" = the body must not run
};

TEST_F(DispatcherTest, RoutesDecodesAndReplies) {
  // The table covers several rules. Names match exactly and by case. A decoding failure gives a
  // Text reply that names the argument in backticks, and the body must not run. Arguments are
  // decoded in a fixed order, so the first missing or bad one is named. Extra keys are ignored,
  // and null equals absent for optional ones. Offsets and lengths must be non-negative integers.
  // dpi accepts 65535 but rejects 70000, -1 and 200.5. data must be an array of integers 0..255.
  const Row rows[] = {
      // names: exact and case-sensitive
      {"read_book_bytes", R"({"path":"/b.pdf"})", Kind::Bytes, "3", "read /b.pdf"},
      {"read_book_Bytes", R"({"path":"/b.pdf"})", Kind::NotFound, "", ""},
      {"readBookBytes", R"({"path":"/b.pdf"})", Kind::NotFound, "", ""},
      {"", "{}", Kind::NotFound, "", ""},
      // book commands: CommandError objects, argument texts
      // a stretch of the book: offset and length are optional non-negative integers
      {"read_book_bytes", R"({"path":"/b.pdf","offset":524288,"length":100})", Kind::Bytes, "3",
       "read /b.pdf from 524288 length 100"},
      {"read_book_bytes", R"({"path":"/b.pdf","offset":7})", Kind::Bytes, "3", "read /b.pdf from 7 length absent"},
      {"read_book_bytes", R"({"path":"/b.pdf","length":0})", Kind::Bytes, "3", "read /b.pdf from 0 length 0"},
      {"read_book_bytes", R"({"path":"/b.pdf","offset":null,"length":null})", Kind::Bytes, "3", "read /b.pdf"},
      {"read_book_bytes", R"({"path":"/b.pdf","offset":-1})", Kind::Text,
       "invalid args `offset` for command `read_book_bytes`: invalid value: -1, expected a non-negative integer", ""},
      {"read_book_bytes", R"({"path":"/b.pdf","offset":1.5})", Kind::Text, "`offset`", ""},
      {"read_book_bytes", R"({"path":"/b.pdf","offset":"0"})", Kind::Text, "`offset`", ""},
      {"read_book_bytes", R"({"path":"/b.pdf","length":-4})", Kind::Text, "`length`", ""},
      {"read_book_bytes", R"({"path":"/b.pdf","length":1e3})", Kind::Text, "`length`", ""},
      {"read_book_bytes", R"({"offset":-1})", Kind::Text, "`path`", ""},  // path decoded first
      {"read_book_bytes", R"({"path":"/missing"})", Kind::CommandError,
       R"({"code":10001,"message":"path not found: /missing"})", "read /missing"},
      {"book_metadata", R"({"path":"/nope"})", Kind::CommandError, R"({"code":10001,"message":"path not found: /nope"})",
       "meta /nope"},
      {"book_metadata", R"({"path":5})", Kind::Text, "invalid args `path` for command `book_metadata`", ""},
      {"import_book_from_path", R"({"id":"b1","path":"/b.epub","extra":1})", Kind::Value,
       R"({"id":"b1","path":"/b.epub"})", "import b1 /b.epub"},
      {"import_book_from_path", R"({"path":"/b.epub"})", Kind::Text, "`id`", ""},
      {"delete_book_link", R"({"bookId":"b1"})", Kind::Value, "null", "delete b1"},
      {"delete_book_link", "{}", Kind::Text, "invalid args `bookId` for command `delete_book_link`", ""},
      {"delete_book_link", R"({"book_id":"b1"})", Kind::Text, "`bookId`", ""},
      // OCR: optional arguments, ranges, decoding order
      {"ocr_probe", "{}", Kind::Value, R"({"available":false})", "probe"},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf"})", Kind::Value, R"("task-1")",
       "start b /s.pdf dpi=absent max=absent resume=absent engine=absent"},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","dpi":null,"maxPages":0,"resume":true,"engine":"paddle"})",
       Kind::Value, R"("task-1")", "start b /s.pdf dpi=absent max=0 resume=true engine=paddle"},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","dpi":65535})", Kind::Value, R"("task-1")",
       "start b /s.pdf dpi=65535 max=absent resume=absent engine=absent"},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","dpi":70000})", Kind::Text, "`dpi`", ""},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","dpi":-1})", Kind::Text, "`dpi`", ""},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","dpi":200.5})", Kind::Text, "`dpi`", ""},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","maxPages":-3})", Kind::Text, "`maxPages`", ""},
      {"ocr_start", R"({"bookId":"b","srcPath":"/s.pdf","resume":1})", Kind::Text, "`resume`", ""},
      {"ocr_start", R"({"dpi":70000})", Kind::Text, "`bookId`", ""},            // bookId decoded first
      {"ocr_start", R"({"bookId":"b","dpi":70000})", Kind::Text, "`srcPath`", ""},
      {"ocr_start", R"({"bookId":"bad","srcPath":"/s.pdf"})", Kind::Text, "OCR 失败", "start bad /s.pdf dpi=absent max=absent resume=absent engine=absent"},
      {"ocr_cancel", R"({"taskId":"task-1"})", Kind::Value, "true", "cancel task-1"},
      {"ocr_cancel", R"({"taskId":"other"})", Kind::Value, "false", "cancel other"},
      {"ocr_output_path", R"({"bookId":"b"})", Kind::Value, R"("/out/b.pdf")", "output b"},
      {"ocr_output_path", R"({"bookId":"none"})", Kind::Value, "null", "output none"},
      {"ocr_discard", R"({"bookId":"b"})", Kind::Value, "true", "discard b"},
      // export: byte arrays
      {"write_export_file", R"({"path":"/e.md","data":[0,255,7]})", Kind::Value, R"("/e.md")", "write /e.md 3"},
      {"write_export_file", R"({"path":"/e.md","data":"AAEC"})", Kind::Text, "`data`", ""},
      {"write_export_file", R"({"path":"/e.md","data":[1,256]})", Kind::Text, "`data`", ""},
      {"write_export_file", R"({"path":"/e.md","data":[1.5]})", Kind::Text, "`data`", ""},
      {"write_export_file", R"({"data":"AAEC"})", Kind::Text, "`path`", ""},  // path before data
      {"reveal_export_file", R"({"path":"/e.md"})", Kind::Text, "无法打开文件夹", "reveal /e.md"},
      {"save_export_fallback", R"({"filename":"a.md","data":[]})", Kind::Value, R"("/home/x/Downloads/a.md")",
       "fallback a.md 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + row.args);
    const Outcome out = call(row.name, row.args);
    // Compared as ints because the enum class has no printer.
    EXPECT_EQ(static_cast<int>(out.kind), static_cast<int>(row.kind)) << out.json;
    if (row.kind == Kind::Text) {
      // A Text error must be a JSON string that contains row.expect.
      EXPECT_TRUE(json::parse(out.json).is_string());
      EXPECT_NE(json::parse(out.json).get<std::string>().find(row.expect), std::string::npos) << out.json;
    } else if (*row.expect != '\0') {
      EXPECT_EQ(out.json, row.expect);
    }
    EXPECT_EQ(out.seen, row.seen);
  }
}

TEST_F(DispatcherTest, CommandsThatNameSharedStateFailWithoutItNeverSeeingItEmpty) {
  qm::ManagedState empty;
  // An empty state, and an executor that runs each task inline, so the reply arrives before handle
  // returns.
  qm::Dispatcher d{fake_bodies(seen), [](std::function<void()> t) { t(); }, app, empty};
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"import_book_from_path", R"({"id":"a","path":"/b"})"},
           {"delete_book_link", R"({"bookId":"a"})"},
           {"ocr_start", R"({"bookId":"a","srcPath":"/b"})"},
           {"ocr_cancel", R"({"taskId":"a"})"}}) {
    std::optional<Reply> got;
    seen.set("");
    // The command still counts as handled. It replies with a "state not managed" error, and seen
    // stays empty, which proves the body never ran.
    ASSERT_TRUE(d.handle(name, json::parse(args), qm::make_responder([&](Reply r) { got = std::move(r); })));
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->ok());
    EXPECT_NE(got->json.find("state not managed"), std::string::npos) << got->json;
    EXPECT_EQ(seen.last, "") << name;
  }
}

TEST(DispatcherTasks, RevealRunsOffTheCallingThread) {
  // Looking for a file manager on the session bus may wait: the main thread only starts the task.
  qm::ManagedState state;
  NullApp app;
  std::vector<std::function<void()>> started;
  bool ran = false;
  qm::CommandBodies bodies;
  bodies.reveal_export_file = [&](const std::string&) -> qm::Result<qm::Unit, std::string> {
    ran = true;
    return qm::Unit{};
  };
  // The executor only collects tasks, so anything the body does must happen inside a collected
  // task.
  qm::Dispatcher d{bodies, [&](std::function<void()> t) { started.push_back(std::move(t)); }, app, state};
  std::optional<Reply> got;
  ASSERT_TRUE(d.handle("reveal_export_file", {{"path", "/e.md"}}, qm::make_responder([&](Reply r) { got = r; })));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(got.has_value());
  ASSERT_EQ(started.size(), 1u);
  // Running the collected task runs the body and sends the reply; a Unit result encodes as "null".
  started.front()();
  EXPECT_TRUE(ran);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->json, "null");
}

TEST(DispatcherTasks, ReturnAtOnceRunConcurrentlyAndPairRepliesWithRequests) {
  qm::ManagedState state;
  NullApp app;
  qm::ThreadPool pool{"test-shell", 4};
  std::atomic<int> running{0}, peak{0};
  qm::CommandBodies bodies;
  bodies.check_book_path = nullptr;
  bodies.book_metadata = [&](const std::string& p) -> qm::Result<nlohmann::ordered_json, qm::CommandError> {
    // running counts bodies in flight. The compare-exchange loop raises peak to now unless another
    // thread already stored a higher value; on failure it reloads prev.
    const int now = ++running;
    int prev = peak.load();
    while (prev < now && !peak.compare_exchange_weak(prev, now)) {
    }
    // /slow sleeps 300 ms and /fast 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(p == "/slow" ? 300 : 100));
    --running;
    return nlohmann::ordered_json{{"path", p}};
  };
  qm::Dispatcher d{bodies, [&](std::function<void()> t) { pool.post(std::move(t)); }, app, state};
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<std::string, std::string>> replies;  // request tag, reply
  const auto t0 = std::chrono::steady_clock::now();
  // path is copied on each pass so each responder captures its own tag.
  for (const std::string path : {"/slow", "/fast"}) {
    ASSERT_TRUE(d.handle("book_metadata", {{"path", path}}, qm::make_responder([&, path](Reply r) {
                           std::lock_guard l(mu);
                           replies.emplace_back(path, r.json);
                           cv.notify_all();
                         })));
  }
  // Both handle calls return in under 50 ms, well below the 100 ms body, so neither waited for its
  // body.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));  // returned at once
  std::unique_lock l(mu);
  cv.wait_for(l, std::chrono::seconds(5), [&] { return replies.size() == 2; });
  ASSERT_EQ(replies.size(), 2u);
  // /fast answering first shows replies follow completion, not request order. The captured tag
  // checks each reply belongs to its own request.
  EXPECT_EQ(replies[0].first, "/fast");  // the faster one answered first
  for (const auto& [path, reply] : replies) EXPECT_EQ(reply, R"({"path":")" + path + R"("})");
  // A peak of 2 shows both bodies ran at the same time.
  EXPECT_EQ(peak.load(), 2);
}

}  // namespace
