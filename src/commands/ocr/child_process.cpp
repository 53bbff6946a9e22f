/*
 * Starts, watches and ends child processes with posix_spawn, keeping each child's pid reserved
 * until it is explicitly reaped. spawn registers the pid in g_live, while wait_exit and
 * wait_exit_until only peek at the exit with WNOWAIT and leave a zombie. Under g_live_mu, reap
 * removes a pid and collects it, and end_process_group signals only pids still present. Callers
 * therefore go spawn, then any waits or ends, then reap exactly once. run_collect chains these for
 * one run: it polls the captured pipes until they close or a deadline passes, kills the group on
 * timeout, then waits and reaps.
 */
#include "commands/ocr/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace qm::proc {
namespace {

// Children spawned here and not yet reaped. Signalling and reaping both hold the lock, so a pid in
// this set is still ours (a zombie at worst) when it is signalled.
std::mutex g_live_mu;
std::set<pid_t> g_live;

std::string errno_text(int err) { return strerrordesc_np(err) ? strerrordesc_np(err) : "unknown error"; }

// Scope guard for the file-action list, destroyed on every return path of spawn.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&fa_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&fa_); }
  posix_spawn_file_actions_t* get() { return &fa_; }

 private:
  posix_spawn_file_actions_t fa_;
};

class SpawnAttr {
 public:
  SpawnAttr() { posix_spawnattr_init(&attr_); }
  ~SpawnAttr() { posix_spawnattr_destroy(&attr_); }
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    // Both ends are close-on-exec, so no other child inherits them; the child gets its end through
    // dup2, whose copy does not keep the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_both() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
    read = write = -1;
  }
};

// Only WEXITED is waited for, so anything other than CLD_EXITED is a kill or a core dump, and
// si_status then holds the signal number.
ExitStatus status_from(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return {false, info.si_status};
  return {true, info.si_status};
}

}  // namespace

Result<Child, std::string> spawn(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) return fail(errno_text(EINVAL));
  Pipe out, err;
  if ((options.capture_stdout && !out.open()) || (options.capture_stderr && !err.open())) {
    // errno is saved before the closes below can change it.
    int e = errno;
    out.close_both();
    err.close_both();
    return fail(errno_text(e));
  }

  FileActions fa;
  // Child-side steps run in order: stdin from /dev/null, stdout and stderr to a pipe's write end
  // or to /dev/null, then every descriptor from 3 up closed, including the pipes' original copies.
  posix_spawn_file_actions_addopen(fa.get(), 0, "/dev/null", O_RDONLY, 0);
  if (options.capture_stdout) posix_spawn_file_actions_adddup2(fa.get(), out.write, 1);
  else posix_spawn_file_actions_addopen(fa.get(), 1, "/dev/null", O_WRONLY, 0);
  if (options.capture_stderr) posix_spawn_file_actions_adddup2(fa.get(), err.write, 2);
  else posix_spawn_file_actions_addopen(fa.get(), 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(fa.get(), 3);

  SpawnAttr attr;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // The child starts with no blocked signals and with these reset to their default actions,
  // whatever the host ignores or blocks, so, for example, SIGPIPE and SIGTERM end it.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(attr.get(), &none);
  posix_spawnattr_setsigdefault(attr.get(), &defaults);
  // SETSID makes the child leader of a new session and process group whose id equals its pid,
  // which kill(-pid) in signal_group_if_ours relies on.
  posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);

  pid_t pid = -1;
  int rc = options.search_path ? posix_spawnp(&pid, cargv[0], fa.get(), attr.get(), cargv.data(), environ)
                               : posix_spawn(&pid, cargv[0], fa.get(), attr.get(), cargv.data(), environ);
  // Registered before spawn returns, so end_process_group can reach the child as soon as the
  // caller holds its pid.
  if (rc == 0) {
    std::lock_guard lock(g_live_mu);
    g_live.insert(pid);
  }
  // The parent drops its write ends on both paths, so reads on the read ends see EOF once the
  // child side closes its copies.
  if (out.write >= 0) ::close(out.write);
  if (err.write >= 0) ::close(err.write);
  if (rc != 0) {
    if (out.read >= 0) ::close(out.read);
    if (err.read >= 0) ::close(err.read);
    // posix_spawn returns the error number instead of setting errno.
    return fail(errno_text(rc));
  }
  return Child{pid, out.read, err.read};
}

Result<ExitStatus, std::string> wait_exit(pid_t pid) {
  siginfo_t info{};
  // Retried only on EINTR; WNOWAIT keeps the child unreaped, so its pid stays reserved.
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return fail(errno_text(errno));
  }
  return status_from(info);
}

std::optional<ExitStatus> wait_exit_until(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    siginfo_t info{};
    // With WNOHANG and no exit yet, waitid returns 0 and leaves si_pid at 0, which is why info is
    // zeroed on each pass; a deadline already past still gets this one check.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0) {
      if (info.si_pid == pid) return status_from(info);
    } else if (errno != EINTR) {
      // Other errors, e.g. ECHILD for a pid that is not a child of this process, end the wait with
      // nothing.
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Polls every 5 ms instead of blocking, since waitid has no timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void reap(pid_t pid) {
  std::lock_guard lock(g_live_mu);
  // Erasing first makes a second reap of the same pid return at once. Holding the lock through
  // waitpid means no signal can be sent between the pid's release and its reuse.
  if (!g_live.erase(pid)) return;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

namespace {

// Signals the group while holding the lock: the leader is then unreaped, so its pid - the group's
// id - cannot have been reused. False when the child has been reaped already.
bool signal_group_if_ours(pid_t pid, int sig) {
  std::lock_guard lock(g_live_mu);
  if (!g_live.count(pid)) return false;
  kill(-pid, sig);
  return true;
}

}  // namespace

void end_process_group(pid_t pid, std::chrono::milliseconds grace) {
  // kill(-0) would signal the caller's own group and kill(-1) every process it may signal, so such
  // pids are refused.
  if (pid <= 1) return;
  if (!signal_group_if_ours(pid, SIGTERM)) return;
  // The grace wait holds no lock: other runs start and end meanwhile. waitid(WNOWAIT) never reaps,
  // and the second signal checks again that the child is still ours.
  wait_exit_until(pid, std::chrono::steady_clock::now() + grace);
  // Sent even when the leader exited within the grace time, so descendants still in the group end
  // too; with grace 0 this follows a single exit check.
  signal_group_if_ours(pid, SIGKILL);
}

std::string format_exit_status(const ExitStatus& status) {
  if (!status.signaled) return "exit code: " + std::to_string(status.code);
  // Example: signal 9 gives "signal: 9 (SIGKILL)", while a number with no known abbreviation gives
  // just "signal: N".
  const char* abbrev = sigabbrev_np(status.code);
  std::string text = "signal: " + std::to_string(status.code);
  if (abbrev) text += std::string(" (SIG") + abbrev + ")";
  return text;
}

Result<Collected, std::string> run_collect(const std::vector<std::string>& argv, const SpawnOptions& options,
                                           std::chrono::milliseconds timeout) {
  auto spawned = spawn(argv, options);
  // A spawn failure is the only error result; a timed-out run still returns its collected output.
  if (!spawned) return fail(spawned.error());
  Child child = spawned.value();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Collected result;

  std::vector<pollfd> fds;
  std::vector<std::string*> sinks;
  // fds and sinks are parallel: sinks[i] receives what is read from fds[i].
  if (child.stdout_fd >= 0) fds.push_back({child.stdout_fd, POLLIN, 0}), sinks.push_back(&result.out);
  if (child.stderr_fd >= 0) fds.push_back({child.stderr_fd, POLLIN, 0}), sinks.push_back(&result.err);
  std::size_t open_count = fds.size();
  char buf[8192];
  auto drain_until = deadline;
  // Both pipes are read together, so a child that fills one pipe while the other is unread never
  // blocks on a full pipe.
  while (open_count > 0) {
    auto now = std::chrono::steady_clock::now();
    // At the first deadline the group is killed and reading goes on for one more second to gather
    // buffered output; a second expiry leaves the loop even if a pipe is still open.
    if (now >= drain_until) {
      if (result.timed_out) break;  // the pipes outlived the killed group (an escaped grandchild)
      result.timed_out = true;
      end_process_group(child.pid, std::chrono::milliseconds(0));
      drain_until = now + std::chrono::seconds(1);
      continue;
    }
    auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(drain_until - now).count();
    // The cast truncates to whole milliseconds; adding 1 keeps poll from waking just before
    // drain_until and spinning.
    int n = poll(fds.data(), fds.size(), static_cast<int>(wait_ms) + 1);
    if (n < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // POLLHUP and POLLERR are read too, so a closed pipe yields 0 or an error and is closed
      // below.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }

  // After a timeout the group was already signalled, so the exit is checked once; otherwise the
  // child may still run after closing its pipes and is waited for up to the original deadline.
  auto status = wait_exit_until(child.pid, result.timed_out ? std::chrono::steady_clock::now() : deadline);
  if (!status) {
    result.timed_out = true;
    end_process_group(child.pid, std::chrono::milliseconds(0));
    // SIGKILL cannot be caught, so this blocking wait ends once the kernel has ended the leader.
    auto waited = wait_exit(child.pid);
    if (waited) status = waited.value();
  }
  if (status) result.status = *status;
  // Reaped on every path after a successful spawn, which releases the pid.
  reap(child.pid);
  return result;
}

}  // namespace qm::proc
