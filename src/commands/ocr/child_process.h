// The OCR commands' process layer. Every child starts as the leader of a new session and process
// group, with standard input and error on /dev/null and no descriptor of the host but the pipes it
// asked for. A child stays unreaped (its pid reserved) until `reap`; `end_process_group` and `reap`
// exclude each other, so a cancel can never signal a recycled pid.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace qm::proc {

struct SpawnOptions {
  bool search_path = false;     // argv[0] is a command name looked up in PATH
  bool capture_stdout = false;  // else /dev/null
  bool capture_stderr = false;  // else /dev/null
};

struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;  // read end, close-on-exec; -1 when not captured
  int stderr_fd = -1;
};

struct ExitStatus {
  bool signaled = false;
  int code = 0;  // exit code, or the signal number when signaled
};

// Starts argv (no shell). The error is the system's description.
Result<Child, std::string> spawn(const std::vector<std::string>& argv, const SpawnOptions& options);

// Blocks until the child exits and returns its status, leaving it a zombie.
Result<ExitStatus, std::string> wait_exit(pid_t pid);
// Like wait_exit but gives up (nullopt) at the deadline.
std::optional<ExitStatus> wait_exit_until(pid_t pid, std::chrono::steady_clock::time_point deadline);

// Collects the exited child. Call exactly once per spawned child, after wait_exit.
void reap(pid_t pid);

// Ends the child's whole process group: SIGTERM, up to `grace` for the leader to exit, then SIGKILL.
// Does nothing when the child has already been reaped (or was never ours).
void end_process_group(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(500));

// "exit code: N", or "signal: N (SIGNAME)".
std::string format_exit_status(const ExitStatus& status);

struct Collected {
  ExitStatus status;
  std::string out;
  std::string err;
  bool timed_out = false;
};
// Runs argv to the end, reading its captured streams concurrently. At the timeout the process group
// is killed and whatever was read so far is returned with timed_out set.
Result<Collected, std::string> run_collect(const std::vector<std::string>& argv, const SpawnOptions& options,
                                           std::chrono::milliseconds timeout);

}  // namespace qm::proc
