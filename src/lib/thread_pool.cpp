/*
 * Workers share a mutex-guarded ready queue and a min-heap of timed tasks, ordered by due time and
 * then by sequence number, so equal times run in posting order. Each worker moves due timers into
 * the ready queue and runs one task with the lock released. Otherwise it sleeps until notified or
 * until the earliest timer is due. Once stopping_ is set, new posts are dropped and workers return
 * at their next check.
 */
#include "lib/thread_pool.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace qm {

ThreadPool::ThreadPool(std::string name, std::size_t workers) : name_(std::move(name)) {
  threads_.reserve(workers);
  try {
    for (std::size_t i = 0; i < workers; ++i) {
      threads_.emplace_back([this, i] {
        // Example: pool "qm-shell" with worker 12 gives "qm-shell-12". Longer names are cut to 15
        // characters.
        const std::string thread_name = (name_ + "-" + std::to_string(i)).substr(0, 15);
        pthread_setname_np(pthread_self(), thread_name.c_str());
        work();
      });
    }
  } catch (...) {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    throw;
  }
}

ThreadPool::~ThreadPool() {
  std::queue<Task> dropped;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<>> dropped_timed;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    // Queued tasks are swapped out under the lock and destroyed when the destructor returns,
    // outside the lock.
    std::swap(dropped, ready_);
    std::swap(dropped_timed, timed_);
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::post(Task task) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return;
    ready_.push(std::move(task));
  }
  cv_.notify_one();
}

void ThreadPool::post_after(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return;
    timed_.push(Timed{Clock::now() + std::max(delay, std::chrono::milliseconds(0)), seq_++, std::move(task)});
  }
  // Every worker recomputes its wake-up time; one of them takes the timer.
  cv_.notify_all();
}

void ThreadPool::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (stopping_) return;
    const auto now = Clock::now();
    while (!timed_.empty() && timed_.top().due <= now) {
      ready_.push(std::move(const_cast<Timed&>(timed_.top()).task));
      timed_.pop();
    }
    if (!ready_.empty()) {
      Task task = std::move(ready_.front());
      ready_.pop();
      // Passes the wake-up on, so another idle worker can take the remaining tasks while this one
      // runs.
      if (!ready_.empty()) cv_.notify_one();
      lock.unlock();
      try {
        task();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[%s] task failed: %s\n", name_.c_str(), e.what());
      } catch (...) {
        std::fprintf(stderr, "[%s] task failed\n", name_.c_str());
      }
      task = nullptr;  // destroy captures outside the lock
      lock.lock();
      continue;
    }
    if (timed_.empty()) {
      cv_.wait(lock);
    } else {
      cv_.wait_until(lock, timed_.top().due);
    }
  }
}

std::unique_ptr<ThreadPool> make_host_runtime() { return std::make_unique<ThreadPool>("qm-host", 2); }

std::unique_ptr<ThreadPool> make_shell_runtime() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::make_unique<ThreadPool>("qm-shell", std::clamp(cores, 4u, 16u));
}

}  // namespace qm
