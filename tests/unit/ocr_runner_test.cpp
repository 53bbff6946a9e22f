// The OCR runner against a fake pipeline script run by the real interpreter.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "commands/ocr/child_process.h"
#include "commands/ocr/ocr_runner.h"
#include "ocr_test_support.h"

namespace {

using namespace qmtest;
using qm::OcrTaskRegistry;
using qm::ocr::StartArgs;

// The fixture's fake pipeline is run by /usr/bin/python3, named through QUILLMAR_PYTHON.
// FAKE_OCR_ARGV tells it where to log its argv, and FAKE_OCR_SCENARIO names the lines it plays
// back.
class OcrRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    env.resource_dir = fs::path(QM_SOURCE_DIR) / "tests/fixtures/ocr-res";
    env.data_dir = dir / "data";
    env.getenv = [](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "QUILLMAR_PYTHON") return "/usr/bin/python3";
      return std::nullopt;
    };
    write_file(dir / "book.pdf", "%PDF-1.4 scanned");
    setenv("FAKE_OCR_ARGV", (dir / "argv.jsonl").c_str(), 1);
    setenv("FAKE_OCR_SCENARIO", (dir / "scenario.txt").c_str(), 1);
  }
  void scenario(const std::string& lines) { write_file(dir / "scenario.txt", lines); }
  // Starts a run with engine "auto" and every other option at its default. It returns the task id,
  // or "" after recording the failure.
  std::string start(const std::string& book = "bk1") {
    auto r = qm::ocr::start_run(app, registry, env, StartArgs{book, (dir / "book.pdf").string(), {}, {}, {}, "auto"});
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : "";
  }
  // Waits for n terminal events for the task, then for the registry to empty, since the entry
  // leaves only after output ends.
  std::vector<Emitted> wait_terminal(const std::string& task, std::size_t n = 1) {
    auto events = app.wait_for(
        [&](const auto& ev) { return count_task(ev, task, "ocr:done") + count_task(ev, task, "ocr:error") >= n; });
    wait_registry_empty();
    return events;
  }
  // The reader removes its entry after the output ended, which sends no event.
  void wait_registry_empty() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms for up to 10 seconds. At the deadline it returns quietly, and a later size
    // check reports the leftover entry.
    while (registry->size() != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TempDir dir;
  RecordingApp app;
  std::shared_ptr<OcrTaskRegistry> registry = std::make_shared<OcrTaskRegistry>();
  qm::ocr::OcrEnv env;
};

// The state follows ") " after the command name. rfind finds the last ')', because the name itself
// may hold parentheses. In "42 (py) S …", ')' is at index 6, so the state 'S' is at index 8. An
// unreadable file means the process is gone.
bool alive(pid_t pid) {
  // A zombie still answers kill(0); look at its state instead.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), {});
  if (content.empty()) return false;
  auto close = content.rfind(')');
  return close != std::string::npos && content.size() > close + 2 && content[close + 2] != 'Z';
}

// Defaults reach the script as dpi 200 and --resume. The output is data/ocr/<book>.pdf in a folder
// created beforehand, and the task id begins with "ocr-bk1-".
TEST_F(OcrRunner, PassesTheExactCommandLine) {
  scenario(R"({"type":"done"})" "\n");
  std::string task = start();
  wait_terminal(task);
  auto argv = nlohmann::json::parse(read_file(dir / "argv.jsonl"));
  nlohmann::json expected = {"--in", (dir / "book.pdf").string(), "--out", (dir / "data/ocr/bk1.pdf").string(),
                             "--dpi", "200", "--resume", "--engine", "auto"};
  EXPECT_EQ(argv, expected);
  EXPECT_TRUE(fs::is_directory(dir / "data/ocr"));
  EXPECT_EQ(task.rfind("ocr-bk1-", 0), 0u);
}

// Log text, invalid bytes and a JSON array give no event. The progress line after done still
// arrives, so reading continues past a terminal line, and exit 4 after done adds no error. That
// makes five events: start, progress, warn, done, late progress.
TEST_F(OcrRunner, EventsInOrderAndNothingAfterTheEnd) {
  scenario(
      "log line from the engine\n"
      R"({"type":"start","total":3})" "\n"
      "#!rawhex ff fe 7b 7d\n"
      R"(  {"type":"progress","page":1,"total":3,"stage":"ocr","lines":31,"ms":9400}  )" "\n"
      "[1,2]\n"
      R"({"type":"warn","page":2,"message":"timeout"})" "\r\n"
      R"({"type":"done","out":"/x.pdf","pages":3,"engine":"tesseract","failed":[2]})" "\n"
      R"({"type":"progress","page":3,"total":3})" "\n"
      "#!exit 4\n");
  std::string task = start();
  auto events = wait_terminal(task);
  // The 200 ms pause gives any late event time to arrive before counting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  events = app.events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].event, "ocr:progress");
  EXPECT_EQ(events[0].payload["stage"], "starting");
  EXPECT_EQ(events[1].payload["lines"], 31);
  EXPECT_EQ(events[2].event, "ocr:warn");
  EXPECT_EQ(events[2].payload["message"], "第 2 页识别失败：timeout");
  EXPECT_EQ(events[3].event, "ocr:done");
  EXPECT_EQ(events[3].payload["failed"], nlohmann::json::array({2}));
  EXPECT_EQ(events[4].event, "ocr:progress");
  for (const auto& e : events) EXPECT_EQ(e.payload["taskId"], task);
  EXPECT_EQ(registry->size(), 0u);
}

// The keys arrive in reverse order. The raw payload shows the runner's fixed order instead, with
// taskId first.
TEST_F(OcrRunner, EventPayloadsKeepTheirFieldOrder) {
  scenario(R"({"type":"progress","ms":5,"lines":2,"stage":"ocr","total":3,"page":1})" "\n"
           R"({"type":"warn","message":"timeout","page":2})" "\n"
           R"({"ms":9,"delta":0.5,"bytesOut":20,"bytesIn":10,"failed":[2],"engine":"tesseract","pages":3,"out":"/x.pdf","type":"done"})" "\n");
  std::string task = start();
  auto events = wait_terminal(task);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].raw, R"({"taskId":")" + task + R"(","page":1,"total":3,"stage":"ocr","lines":2,"ms":5})");
  EXPECT_EQ(events[1].raw, R"({"taskId":")" + task + R"(","code":"PAGE_FAILED","message":"第 2 页识别失败：timeout"})");
  EXPECT_EQ(events[2].raw, R"({"taskId":")" + task +
                               R"(","out":"/x.pdf","pages":3,"engine":"tesseract","failed":[2],"bytesIn":10,"bytesOut":20,"delta":0.5,"ms":9})");
}

// A run that ends without done or error gets one EXIT_NONZERO error whose message embeds the exit
// text, even for exit code 0.
TEST_F(OcrRunner, ExitWithoutTerminalLineIsAnError) {
  for (const auto& [exit_line, text] : {std::pair{"", "OCR 进程异常结束（exit code: 0）"},
                                        std::pair{"#!exit 3\n", "OCR 进程异常结束（exit code: 3）"}}) {
    scenario(std::string(R"({"type":"start","total":1})" "\n") + exit_line);
    std::string task = start();
    auto events = wait_terminal(task);
    ASSERT_EQ(count_task(events, task, "ocr:error"), 1u);
    EXPECT_EQ(events.back().payload["code"], "EXIT_NONZERO");
    EXPECT_EQ(events.back().payload["message"], text);
  }
}

// The fake writes its pid, starts a sleeper that writes its own pid, and then hangs. The cancel
// has to end both of them.
TEST_F(OcrRunner, CancelEndsChildAndGrandchild) {
  scenario("#!pidfile " + (dir / "child.pid").string() + "\n#!spawn-sleeper " + (dir / "grandchild.pid").string() +
           "\n" R"({"type":"start","total":9})" "\n#!hang\n");
  std::string task = start();
  app.wait_for([&](const auto& ev) { return count_task(ev, task) >= 1; });
  pid_t child = std::stoi(read_file(dir / "child.pid"));
  pid_t grandchild = std::stoi(read_file(dir / "grandchild.pid"));
  ASSERT_TRUE(alive(child));
  ASSERT_TRUE(alive(grandchild));

  EXPECT_TRUE(qm::ocr::cancel_run(*registry, task));
  // A second cancel of the same task returns false.
  EXPECT_FALSE(qm::ocr::cancel_run(*registry, task));
  auto events = app.wait_for([&](const auto& ev) { return count_task(ev, task, "ocr:error") >= 1; });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Polls for up to 2 seconds, since exit and reaping trail the signal.
  while ((alive(child) || alive(grandchild)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(alive(child));
  EXPECT_FALSE(alive(grandchild));
  ASSERT_EQ(count_task(events, task, "ocr:error"), 1u);
  EXPECT_EQ(events.back().payload["code"], "EXIT_NONZERO");
  // An ended-by-SIGTERM run is reported through the same message as a bad exit.
  EXPECT_EQ(events.back().payload["message"], "OCR 进程异常结束（signal: 15 (SIGTERM)）");
  EXPECT_EQ(registry->size(), 0u);
}

TEST_F(OcrRunner, AChildSlowToEndDoesNotHoldUpOtherRuns) {
  // A leader that outlives SIGTERM: the cancel waits out its grace period before SIGKILL.
  const fs::path termed = dir / "termed";
  // When SIGTERM arrives, the shell touches termed and keeps looping, so it outlives the signal.
  // "$0" is the path given after the script.
  qm::proc::SpawnOptions options;
  options.capture_stdout = true;
  auto slow = qm::proc::spawn({"/bin/sh", "-c", "trap 'echo > \"$0\"' TERM; echo ready; while :; do sleep 0.05; done",
                               termed.string()},
                              options);
  ASSERT_TRUE(slow.ok());
  char c = 0;
  // Reading the byte "ready" writes ensures the trap is in place before any signal.
  ASSERT_EQ(::read(slow.value().stdout_fd, &c, 1), 1);  // the trap is set
  const pid_t pid = slow.value().pid;
  std::atomic<bool> ended{false};
  // end_process_group blocks for its 20-second grace on its own thread.
  std::thread cancel([&] {
    qm::proc::end_process_group(pid, std::chrono::seconds(20));
    ended = true;
  });
  while (!fs::exists(termed)) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Meanwhile another run starts and finishes.
  auto other = qm::proc::run_collect({"/bin/true"}, {}, std::chrono::seconds(20));
  // A run that finishes while that cancel is still waiting shows that one group's grace period
  // does not block another spawn and collect.
  EXPECT_TRUE(other.ok());
  EXPECT_FALSE(ended.load()) << "the other run waited for the cancel's grace period";

  ::kill(-pid, SIGKILL);
  // SIGKILL to the group lets the cancel return. wait_exit and reap then collect the shell so it
  // does not stay a zombie.
  cancel.join();
  qm::proc::wait_exit(pid);
  qm::proc::reap(pid);
  ::close(slow.value().stdout_fd);
}

TEST_F(OcrRunner, CancelOfUnknownTaskKillsNothing) {
  // An unknown id returns false and signals nothing.
  EXPECT_FALSE(qm::ocr::cancel_run(*registry, "ocr-none-1"));
}

TEST_F(OcrRunner, StderrFloodDoesNotBlock) {
  // The fake writes 1 MiB to stderr before done. Unless the runner drains stderr, the child blocks
  // on the write and done never arrives.
  scenario("#!stderr 1048576\n" R"({"type":"done","pages":1})" "\n");
  std::string task = start();
  auto events = wait_terminal(task);
  ASSERT_EQ(count_task(events, task, "ocr:done"), 1u);
}

TEST_F(OcrRunner, TwoRunsOfOneBookStayApart) {
  // The 300 ms sleep keeps both runs of one book alive together, so the registry holds two
  // distinct ids.
  scenario(R"({"type":"start","total":2})" "\n#!sleep 300\n" R"({"type":"done","pages":2})" "\n");
  std::string a = start(), b = start();
  EXPECT_NE(a, b);
  EXPECT_EQ(registry->size(), 2u);
  app.wait_for([&](const auto& ev) { return count_task(ev, a, "ocr:done") == 1 && count_task(ev, b, "ocr:done") == 1; });
  wait_registry_empty();
  auto events = app.events();
  // Each task gets exactly its start and done events, with none crossing over.
  EXPECT_EQ(count_task(events, a), 2u);
  EXPECT_EQ(count_task(events, b), 2u);
  EXPECT_EQ(registry->size(), 0u);
}

TEST_F(OcrRunner, RefusalsStartNothing) {
  StartArgs missing{"bk1", (dir / "nope.pdf").string(), {}, {}, {}, {}};
  // A missing source gives an error naming the path.
  EXPECT_EQ(qm::ocr::start_run(app, registry, env, missing).error(), "源文件不存在：" + (dir / "nope.pdf").string());
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "a:b", std::string("a\0b", 3)}) {
    StartArgs args{bad, (dir / "book.pdf").string(), {}, {}, {}, {}};
    EXPECT_FALSE(qm::ocr::start_run(app, registry, env, args).ok()) << bad;
  }
  auto no_script = env;
  no_script.resource_dir = dir / "empty";
  no_script.dev_source_dir.reset();
  // These calls pass the missing source yet get script or interpreter errors, so those lookups
  // happen before the source check.
  EXPECT_EQ(qm::ocr::start_run(app, registry, no_script, missing).error(), "找不到 ocr_pipeline.py");
  auto no_python = env;
  no_python.getenv = [](const char*) { return std::optional<std::string>(); };
  // Clearing version_ok leaves no PATH interpreter that counts.
  no_python.version_ok = nullptr;
  EXPECT_EQ(qm::ocr::start_run(app, registry, no_python, missing).error(), "未找到 Python 解释器");
  auto bad_python = env;
  bad_python.getenv = [&](const char*) { return std::optional<std::string>((dir / "book.pdf").string()); };
  // The interpreter named is the non-executable book file, so the spawn fails with the system
  // error text.
  EXPECT_EQ(qm::ocr::start_run(app, registry, bad_python, StartArgs{"bk1", (dir / "book.pdf").string(), {}, {}, {}, {}}).error(),
            "启动 OCR 进程失败：Permission denied");
  EXPECT_EQ(registry->size(), 0u);
  // The fake never ran, because it would have written argv.jsonl.
  EXPECT_FALSE(fs::exists(dir / "argv.jsonl"));
}

}  // namespace

namespace {

using namespace qmtest;

// The host and the real pipeline together: a generated scan of Chinese text becomes searchable.
TEST(OcrRealPipeline, ScannedChinesePdfBecomesSearchable) {
  // Skips unless tesseract and pdftotext are installed. A helper then generates a one-page scanned
  // PDF.
  if (!fs::exists("/usr/bin/tesseract") || !fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no OCR packages";
  TempDir dir;
  const fs::path src = dir / "scan.pdf";
  auto made = qm::proc::run_collect(
      {"/usr/bin/python3", QM_SOURCE_DIR "/tests/ocr/make_scanned_pdf.py", src.string(), "--pages", "1"}, {},
      std::chrono::seconds(60));
  ASSERT_TRUE(made.ok() && made.value().status.code == 0);

  RecordingApp app;
  auto registry = std::make_shared<qm::OcrTaskRegistry>();
  qm::ocr::OcrEnv env;
  // The source tree root serves as resources, so the real ocr/ocr_pipeline.py runs.
  env.resource_dir = fs::path(QM_SOURCE_DIR);
  env.data_dir = dir / "data";
  env.getenv = [](const char* n) {
    return std::string(n) == "QUILLMAR_PYTHON" ? std::optional<std::string>("/usr/bin/python3") : std::nullopt;
  };
  // The options are dpi 200, page limit 0 (which adds no --max-pages), resume on and engine
  // "auto".
  auto task = qm::ocr::start_run(app, registry, env, {"bk1", src.string(), 200, 0, true, "auto"});
  ASSERT_TRUE(task.ok()) << task.error();
  auto events = app.wait_for(
      [&](const auto& ev) { return count_task(ev, task.value(), "ocr:done") + count_task(ev, task.value(), "ocr:error"); },
      std::chrono::seconds(180));
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back().event, "ocr:done") << events.back().payload.dump();
  EXPECT_EQ(events.front().payload["stage"], "starting");
  const std::string out = (dir / "data/ocr/bk1.pdf").string();
  EXPECT_EQ(events.back().payload["out"], out);

  qm::proc::SpawnOptions capture;
  capture.capture_stdout = true;
  auto text = qm::proc::run_collect({"/usr/bin/pdftotext", out, "-"}, capture, std::chrono::seconds(30));
  ASSERT_TRUE(text.ok());
  std::string joined;
  // Spaces and newlines are dropped, since the extracted text may split the characters.
  for (char c : text.value().out) {
    if (c != ' ' && c != '\n') joined += c;
  }
  EXPECT_NE(joined.find("君子"), std::string::npos) << text.value().out;
  EXPECT_NE(joined.find("时习"), std::string::npos) << text.value().out;
  // The run leaves its output where output_path_if_done recognises the book as done.
  EXPECT_EQ(qm::ocr::output_path_if_done(env, "bk1").value_or(""), out);
}

}  // namespace
