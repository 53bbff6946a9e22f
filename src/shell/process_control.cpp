/*
 * Ends and relaunches the application through hooks passed in from outside, and provides the Linux
 * helpers a relaunch uses. The helpers rebuild this process's command line, start a detached child
 * through GLib, hold one process-wide callback that gives up the single-instance claim, and let
 * only the first of two events through. exit and restart both wait for flush_page before doing
 * anything. restart gives up the claim, starts the new process, and quits only if the start
 * succeeded.
 */
#include "shell/process_control.h"

#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "shell/app_paths.h"

namespace qm::shell {

void ProcessControl::exit(int code, std::function<void()> done) {
  hooks_.flush_page([this, code, done = std::move(done)] {
    if (done) done();
    hooks_.quit(code);
  });
}

void ProcessControl::restart(std::function<void(Result<Unit, std::string>)> done) {
  hooks_.flush_page([this, done = std::move(done)] {
    hooks_.release_single_instance();
    auto spawned = hooks_.spawn_new_instance();
    if (!spawned) {
      done(fail("relaunch failed: " + spawned.error()));
      return;
    }
    done(Unit{});
    hooks_.quit(0);
  });
}

std::vector<std::string> relaunch_argv() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> argv;
  // The file holds the arguments, each ending in NUL. For example, "prog\0-x\0" splits into
  // ["prog", "-x"]. The loop ends once start reaches the size, so the final NUL adds no empty
  // entry.
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    argv.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // If cmdline is unreadable or empty, one empty entry is added so argv[0] can still be replaced.
  // If executable_path is empty too, spawn_detached refuses the empty program.
  if (argv.empty()) argv.emplace_back();
  if (!executable_path().empty()) argv[0] = executable_path().string();
  return argv;
}

Result<Unit, std::string> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return fail(std::string("no program to start"));
  std::vector<char*> raw;
  // g_spawn_async takes char**, so the pointers are cast from const. The strings in argv stay
  // alive until the call returns.
  for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  GError* err = nullptr;
  // The child gets its own session so that it outlives this process's terminal and group.
  const bool ok = g_spawn_async(nullptr, raw.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                                [](gpointer) { setsid(); }, nullptr, nullptr, &err);
  if (!ok) {
    std::string msg = err != nullptr ? err->message : "spawn failed";
    if (err != nullptr) g_error_free(err);
    return fail(msg);
  }
  return Unit{};
}

namespace {
std::mutex g_release_mu;
std::function<void()> g_release;
}  // namespace

void set_instance_release(std::function<void()> release) {
  std::lock_guard lock(g_release_mu);
  g_release = std::move(release);
}

// The function is moved out while the lock is held, so a second call finds it empty. The release
// itself runs after the lock is let go.
void release_instance_claim() {
  std::function<void()> release;
  {
    std::lock_guard lock(g_release_mu);
    release = std::move(g_release);  // once
  }
  if (release) release();
}

void run_with_deadline(const std::function<void(std::function<void()>)>& start,
                       const std::function<void(std::function<void()>)>& schedule_timeout, std::function<void()> then) {
  // Both callers share one flag. exchange lets only the first caller run `then`. A later call from
  // the timeout or from `start` does nothing.
  auto fired = std::make_shared<std::atomic<bool>>(false);
  auto once = [fired, then = std::move(then)] {
    if (!fired->exchange(true)) then();
  };
  schedule_timeout(once);
  start(once);
}

}  // namespace qm::shell
