// A small fixed-size thread pool with delayed tasks. The host runtime (two workers, timers) and the
// shell runtime that runs the task commands are both instances of it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace qm {

class ThreadPool {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  // Starts `workers` threads named "<name>-<n>" (names are cut to the 15 bytes the kernel keeps).
  // Throws std::system_error when a thread cannot be started.
  ThreadPool(std::string name, std::size_t workers);
  // Stops taking work, drops what has not started (dropping a task destroys what it captured) and
  // joins the workers. The application never destroys its pools; tests do.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(Task task);
  void post_after(std::chrono::milliseconds delay, Task task);

  // Runs `fn` on the pool; the future carries its result or exception.
  template <class F>
  auto submit(F fn) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto fut = job->get_future();
    post([job] { (*job)(); });
    return fut;
  }

  std::size_t size() const { return threads_.size(); }
  const std::string& name() const { return name_; }

 private:
  struct Timed {
    Clock::time_point due;
    std::uint64_t seq;
    Task task;
    bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  void work();

  std::string name_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::queue<Task> ready_;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<>> timed_;
  std::uint64_t seq_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The host runtime: exactly two workers with timers. It opens the book index at setup and carries the
// database pool's upkeep; it runs no command.
std::unique_ptr<ThreadPool> make_host_runtime();
// The shell runtime: runs the task commands (book commands, OCR probe/start/cancel).
std::unique_ptr<ThreadPool> make_shell_runtime();

}  // namespace qm
