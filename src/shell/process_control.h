// Ending and relaunching the application. Both first give the page a bounded moment to persist
// its pending writes; a relaunch gives up the single-instance claim before the new process
// starts (otherwise the new process would hand over to this one and end, and the application
// would vanish).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace qm::shell {

struct ProcessHooks {
  // Asks the page to flush; must call `then` exactly once (when the page answered or the wait ran out).
  std::function<void(std::function<void()> then)> flush_page;
  std::function<void()> release_single_instance;
  // Starts the new process, detached.
  std::function<Result<Unit, std::string>()> spawn_new_instance;
  // Ends the event loop with the code.
  std::function<void(int code)> quit;
};

class ProcessControl {
 public:
  explicit ProcessControl(ProcessHooks hooks) : hooks_(std::move(hooks)) {}

  // flush -> quit(code). `done` is called before quitting (the page gets its reply).
  void exit(int code, std::function<void()> done = nullptr);
  // flush -> release claim -> spawn -> quit(0). A failed spawn is reported and the application stays.
  void restart(std::function<void(Result<Unit, std::string>)> done);

 private:
  ProcessHooks hooks_;
};

// The command line of this process (from /proc/self/cmdline), with argv[0] replaced by the
// installed program file, ready for a relaunch.
std::vector<std::string> relaunch_argv();

// Starts argv[0] with the arguments, detached from this process, in the current folder and environment.
Result<Unit, std::string> spawn_detached(const std::vector<std::string>& argv);

// The single-instance claim's release, registered by whoever holds the claim; a relaunch calls it
// before starting the new process. Without a registration it does nothing.
void set_instance_release(std::function<void()> release);
void release_instance_claim();

// Calls `then` once: when `start` finishes or when `schedule_timeout` fires, whichever is first.
void run_with_deadline(const std::function<void(std::function<void()>)>& start,
                       const std::function<void(std::function<void()>)>& schedule_timeout, std::function<void()> then);

}  // namespace qm::shell
