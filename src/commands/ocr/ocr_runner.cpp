/*
 * Launches the pipeline script as a child process and relays its stdout to the page as OCR events.
 * start_run validates the inputs, spawns the child, records the task id and pid in the shared
 * registry, then detaches a reader thread running pump_ocr_output. The reader and cancel_run both
 * remove the task with take, so whichever runs first gets the pid and the other finds nothing. The
 * reader thread holds its own shared_ptr to the registry and a raw pointer to the app.
 */
#include "commands/ocr/ocr_runner.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "commands/ocr/child_process.h"
#include "commands/ocr/ocr_protocol.h"
#include "lib/unicode_text.h"

namespace qm::ocr {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBuffer = 8192;
// Longer lines cannot be protocol lines worth keeping; they are dropped instead of filling memory.
constexpr std::size_t kMaxLine = 16 * 1024 * 1024;

// A failure to emit is ignored; nothing a line holds may end the host.
void send(AppHandle& app, const OcrEvent& event) {
  try {
    app.emit(event.name, event.payload);
  } catch (const std::exception&) {
  }
}

// The reader thread of one run: every output line in order, then the end-of-output event if needed.
void pump_ocr_output(AppHandle* app, std::shared_ptr<OcrTaskRegistry> registry, std::string task_id, pid_t pid,
                     int fd) {
  bool terminal_seen = false;
  std::string line;
  bool overlong = false;
  char buf[kReadBuffer];
  // Runs once per complete line: it parses the line unless it was cut for length, and always
  // resets the buffer and the overlong flag for the next line.
  auto handle_line = [&] {
    if (!overlong) {
      std::optional<OcrEvent> event;
      try {
        // A throwing parse only drops this line, so one bad line cannot end the thread.
        event = parse_ocr_line(line, task_id);
      } catch (const std::exception&) {
      }
      if (event) {
        terminal_seen = terminal_seen || event->terminal;
        send(*app, *event);
      }
    }
    line.clear();
    overlong = false;
  };
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    // End of output or a read error stops reading; an interrupted read is retried.
    if (got <= 0) break;
    std::string_view chunk(buf, static_cast<std::size_t>(got));
    while (!chunk.empty()) {
      auto nl = chunk.find('\n');
      std::string_view part = chunk.substr(0, nl);
      if (!overlong) {
        // Once a line passes kMaxLine, its bytes are discarded until the next line feed, which
        // still calls handle_line to reset the state.
        if (line.size() + part.size() > kMaxLine) {
          overlong = true;
          line.clear();
        } else {
          line.append(part);
        }
      }
      if (nl == std::string_view::npos) break;
      handle_line();
      chunk.remove_prefix(nl + 1);
    }
  }
  // A final line with no line feed is still handled.
  if (!line.empty()) handle_line();
  close(fd);

  auto status = proc::wait_exit(pid);
  // The task is removed before the child is reaped, so a later cancel_run returns false for a
  // finished run.
  registry->take(task_id);
  proc::reap(pid);
  // Only a run that printed no error or done line gets this synthesised terminal error, which
  // carries the exit status or the reason it is unknown.
  if (!terminal_seen) {
    std::string message = status ? "OCR 进程异常结束（" + proc::format_exit_status(status.value()) + "）"
                                 : "OCR 进程结束状态未知：" + status.error();
    send(*app, OcrEvent{"ocr:error", issue_payload(task_id, "EXIT_NONZERO", message), true});
  }
}

}  // namespace

std::string next_task_id(const std::string& book_id) {
  static std::atomic<std::int64_t> last_ms{0};
  std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::int64_t prev = last_ms.load();
  std::int64_t ms;
  do {
    // Each id's time part is strictly greater than the one before: with prev 1000 and now 1000
    // this picks 1001. A failed exchange reloads prev, and the choice is made again.
    ms = now > prev ? now : prev + 1;
  } while (!last_ms.compare_exchange_weak(prev, ms));
  return "ocr-" + book_id + "-" + std::to_string(ms);
}

Result<std::string, std::string> start_run(AppHandle& app, const std::shared_ptr<OcrTaskRegistry>& registry,
                                           const OcrEnv& env, const StartArgs& args) {
  auto script = locate_ocr_script(env);
  if (!script) return fail(std::string("找不到 ocr_pipeline.py"));
  auto python = locate_python(env);
  if (!python) return fail(std::string("未找到 Python 解释器"));
  // A source path with an embedded NUL byte is refused before any filesystem call.
  if (args.src_path.find('\0') != std::string::npos || !has_metadata(args.src_path)) {
    return fail("源文件不存在：" + text::quoted(args.src_path));
  }
  if (!usable_book_id(args.book_id)) return fail("书籍编号不能用作文件名：" + text::quoted(args.book_id));
  fs::path out = ocr_output_file(env, args.book_id);
  std::string task_id = next_task_id(args.book_id);

  std::vector<std::string> argv{*python, script->string()};
  for (auto& a : build_ocr_args(args, out.string())) argv.push_back(std::move(a));
  proc::SpawnOptions options;
  options.search_path = python->find('/') == std::string::npos;  // the bare "python" / "python3"
  options.capture_stdout = true;
  // Only stdout is captured; stderr is not read here.
  auto child = proc::spawn(argv, options);
  if (!child) return fail("启动 OCR 进程失败：" + child.error());

  // The task is registered before the reader starts, so the reader's take after the child exits
  // finds an entry unless cancel_run removed it first.
  registry->insert(task_id, static_cast<std::uint32_t>(child.value().pid));
  std::thread(pump_ocr_output, &app, registry, task_id, child.value().pid, child.value().stdout_fd).detach();
  return task_id;
}

bool cancel_run(OcrTaskRegistry& registry, const std::string& task_id) {
  auto pid = registry.take(task_id);
  if (!pid) return false;
  // The stored pid is used as a process group, so the whole group is ended, not just the pid.
  proc::end_process_group(static_cast<pid_t>(*pid));
  return true;
}

}  // namespace qm::ocr
