// Thread pools, managed state, the setup step's registrations, events from many threads, replies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "commands/ocr/ocr_task_registry.h"
#include "lib/managed_state.h"
#include "lib/reply.h"
#include "lib/setup.h"
#include "lib/thread_pool.h"
#include "shell/event_bus.h"
#include "shell/host_app_handle.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

// Tasks due at 120 ms and 40 ms are posted before an immediate one, yet they run in the order 0,
// 1, 2. This shows delayed tasks run by due time, not by the order they were posted. done is set
// by the last task, and the elapsed-time check proves the delay was waited out.
TEST(ThreadPool, HostRuntimeHasTwoWorkersAndRunsDelayedTasksInDueOrder) {
  auto host = qm::make_host_runtime();
  EXPECT_EQ(host->size(), 2u);
  std::mutex mu;
  std::vector<int> order;
  std::promise<void> done;
  const auto t0 = std::chrono::steady_clock::now();
  host->post_after(120ms, [&] {
    std::lock_guard l(mu);
    order.push_back(2);
    done.set_value();
  });
  host->post_after(40ms, [&] {
    std::lock_guard l(mu);
    order.push_back(1);
  });
  host->post([&] {
    std::lock_guard l(mu);
    order.push_back(0);
  });
  ASSERT_EQ(done.get_future().wait_for(2s), std::future_status::ready);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 120ms);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // submit returns a future holding the task's result.
  EXPECT_EQ(host->submit([] { return 6 * 7; }).get(), 42);
}

// With a single worker, submit's future could only become ready if the thrown exception did not
// end that worker.
TEST(ThreadPool, AFailingTaskDoesNotStopTheWorkers) {
  qm::ThreadPool pool("test", 1);
  pool.post([] { throw std::runtime_error("boom"); });
  EXPECT_EQ(pool.submit([] { return 1; }).get(), 1);
}

// A second value of the same kind is refused and the first is kept. A kind that was never managed
// gives nullptr.
TEST(ManagedState, KeepsOneValuePerKindAndRefusesASecond) {
  qm::ManagedState state;
  auto first = std::make_shared<qm::OcrTaskRegistry>();
  EXPECT_TRUE(state.manage(first, "OcrTaskRegistry"));
  EXPECT_FALSE(state.manage(std::make_shared<qm::OcrTaskRegistry>(), "OcrTaskRegistry"));
  EXPECT_EQ(state.get<qm::OcrTaskRegistry>(), first);
  EXPECT_EQ(state.get<qm::ThreadPool>(), nullptr);
}

TEST(Setup, RegistersTheHostRuntimeThenTheRegistryAndReportsATrayFailure) {
  qm::test::TempDir home;
  // HOME points at a temporary folder so the database that setup opens lands there.
  qm::test::ScopedEnv home_env("HOME", home.path().string());
  qm::ManagedState state;
  std::vector<std::string> steps;
  qm::SetupShell shell;
  shell.build_tray = [&]() -> std::optional<std::string> {
    steps.push_back("tray");
    return "no tray here";
  };
  shell.install_close_handler = [&] { steps.push_back("close"); };
  testing::internal::CaptureStderr();
  qm::setup_app(state, qm::make_host_runtime(), shell);
  // The tray failure is only logged with a [tray] prefix. Setup goes on to install the close
  // handler and to register all three kinds, in this order.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tray] build failed: no tray here\n");
  EXPECT_EQ(steps, (std::vector<std::string>{"tray", "close"}));
  EXPECT_EQ(state.kinds(), (std::vector<std::string>{"DbPool", "host runtime", "OcrTaskRegistry"}));
  EXPECT_EQ(state.get<qm::ThreadPool>()->size(), 2u);
  EXPECT_EQ(state.get<qm::OcrTaskRegistry>()->size(), 0u);
}

TEST(HostAppHandle, EventTextKeepsTheOrderOfThePayloadsMembers) {
  qm::EventBus bus([] {});
  qm::HostAppHandle app(bus);
  // ordered_json keeps the members in the order they were inserted, and the event text must keep
  // that order.
  nlohmann::ordered_json payload;
  payload["taskId"] = "t";
  payload["page"] = 2;
  payload["total"] = 9;
  payload["stage"] = "ocr";
  ASSERT_TRUE(app.emit("ocr:progress", payload));
  auto events = bus.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ocr:progress");
  EXPECT_EQ(events[0].payload, R"({"taskId":"t","page":2,"total":9,"stage":"ocr"})");
}

// Three threads each emit 2000 events while a drainer takes batches at the same time. A last take
// after the drainer stops picks up any leftovers. For each thread, the payloads must come out as
// 0, 1, 2 and so on, with none missing.
TEST(EventBus, KeepsEachThreadsEmitOrderAndLosesNothing) {
  std::atomic<int> wakes{0};
  qm::EventBus bus([&] { ++wakes; });
  constexpr int kThreads = 3, kEach = 2000;
  std::vector<qm::PageEvent> drained;
  std::atomic<bool> producing{true};
  std::thread drainer([&] {
    while (producing) {
      auto batch = bus.take();
      drained.insert(drained.end(), batch.begin(), batch.end());
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) bus.emit("p" + std::to_string(t), std::to_string(i));
    });
  }
  for (auto& p : producers) p.join();
  producing = false;
  drainer.join();
  for (auto& e : bus.take()) drained.push_back(e);
  ASSERT_EQ(drained.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (const auto& e : drained) {
    // The names are "p0" to "p2", so the second character is the thread index.
    const int t = e.name[1] - '0';
    EXPECT_EQ(std::stoi(e.payload), next[t]++);
  }
  EXPECT_GE(wakes.load(), 1);
}

// Only the first send is delivered and it returns true. A responder destroyed without sending
// still delivers a fallback error string.
TEST(Responder, DeliversTheFirstReplyOnlyAndAnswersWhenDropped) {
  std::vector<std::string> got;
  {
    auto r = qm::make_responder([&](qm::Reply reply) { got.push_back(reply.json); });
    EXPECT_TRUE(r->send(qm::Reply::value(1)));
    EXPECT_FALSE(r->send(qm::Reply::value(2)));
  }
  { auto dropped = qm::make_responder([&](qm::Reply reply) { got.push_back(reply.json); }); }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "1");
  EXPECT_EQ(got[1], R"("the command ended without a reply")");
}

#include <pthread.h>

#include "lib/startup.h"

TEST(Startup, ConfigurationThreadHasAnEightMebibyteStackAndIsJoined) {
  std::size_t stack = 0;
  bool ran = false;
  // The function runs on a new thread with the requested stack. pthread_getattr_np reads back the
  // stack size that thread actually got.
  ASSERT_TRUE(qm::run_on_thread_with_stack(qm::kConfigThreadStack, "qm-config", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    ran = true;
  }));
  EXPECT_TRUE(ran);  // joined before returning
  EXPECT_GE(stack, 8u * 1024 * 1024);
  // 8,388,608 is 8 × 1024 × 1024.
  EXPECT_EQ(qm::kConfigThreadStack, 8388608u);
}

TEST(StartupDeathTest, FatalWritesMessageAndErrorThenExits101) {
  // fatal joins its two parts into one message on stderr and ends the process with exit code 101.
  EXPECT_EXIT(qm::fatal("Failed to setup app: ", "no display"), ::testing::ExitedWithCode(101),
              "Failed to setup app: no display");
}
