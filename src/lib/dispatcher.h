// The host command handler: routes the page's twelve named commands by exact name, decodes their
// arguments in a fixed order, injects the shared state they need, and runs the body inline or as a
// task on the shell runtime. Every accepted request gets exactly one reply.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/books/book_access.h"
#include "commands/commands.h"
#include "lib/managed_state.h"
#include "lib/reply.h"

namespace qm {

// The bodies the dispatcher calls. The defaults are the real ones; tests pass fakes.
struct CommandBodies {
  // Whether the book commands (and the OCR source) may use a path; nothing means yes (book_access.h).
  std::function<std::optional<CommandError>(DbPool*, const std::string&)> check_book_path = books::check_book_path;
  std::function<Result<MemoryFile, CommandError>(const std::string&, const ByteRange&)> read_book_bytes =
      [](const std::string& path, const ByteRange& range) { return books::read_book_bytes(path, range); };
  std::function<Result<nlohmann::ordered_json, CommandError>(const std::string&)> book_metadata = books::book_metadata;
  std::function<Result<nlohmann::ordered_json, CommandError>(DbPool&, const std::string&, const std::string&)>
      import_book_from_path = books::import_book_from_path;
  std::function<Result<Unit, CommandError>(DbPool&, const std::string&)> delete_book_link = books::delete_book_link;
  std::function<nlohmann::ordered_json(AppHandle&)> ocr_probe = ocr::ocr_probe;
  std::function<Result<std::string, std::string>(AppHandle&, const std::shared_ptr<OcrTaskRegistry>&,
                                                 const ocr::StartArgs&)>
      ocr_start = ocr::ocr_start;
  std::function<bool(OcrTaskRegistry&, const std::string&)> ocr_cancel = ocr::ocr_cancel;
  std::function<std::optional<std::string>(const std::string&)> ocr_output_path = ocr::ocr_output_path;
  std::function<bool(const std::string&)> ocr_discard = ocr::ocr_discard;
  std::function<Result<std::string, std::string>(const std::string&, const Bytes&)> write_export_file =
      exporting::write_export_file;
  std::function<Result<Unit, std::string>(const std::string&)> reveal_export_file = exporting::reveal_export_file;
  std::function<Result<std::string, std::string>(const std::string&, const Bytes&)> save_export_fallback =
      exporting::save_export_fallback;
};

class Dispatcher {
 public:
  // Starts a task off the main thread (the shell runtime).
  using Spawn = std::function<void(std::function<void()>)>;

  Dispatcher(CommandBodies bodies, Spawn spawn, AppHandle& app, const ManagedState& state);

  // False, without replying, when `name` is not one of the twelve commands. Otherwise true: the
  // reply has been sent (inline commands) or the task that sends it has been started.
  // `raw` is the request's binary body, when it had one: byte arguments absent from `args` take it.
  bool handle(const std::string& name, nlohmann::json args, ResponderPtr reply,
              std::optional<std::string> raw = std::nullopt);

  // Whether `name` is one of the twelve host commands (these need no permission).
  static bool is_host_command(const std::string& name);

 private:
  struct Entry;
  CommandBodies bodies_;
  Spawn spawn_;
  AppHandle& app_;
  const ManagedState& state_;
};

// "Command <name> not found": the reply to a name that no handler knows.
std::string command_not_found(const std::string& name);

}  // namespace qm
