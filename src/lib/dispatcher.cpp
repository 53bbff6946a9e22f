/*
 * Routes page commands by name to the host command bodies. A static table maps each name to a body
 * and a task flag; handle runs flagged bodies through the spawn callback and the rest on the
 * calling thread. In both cases run_body wraps the arguments in CommandArgs, runs the body and
 * turns any exception into a failure, so each handled request gets exactly one reply. Bodies reach
 * shared services through Env, which borrows the dispatcher's bodies, app and managed state.
 */
#include "lib/dispatcher.h"

#include <string_view>
#include <unordered_map>

#include <filesystem>

#include "lib/command_args.h"
#include "lib/unicode_text.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

struct Env {
  const CommandBodies& bodies;
  AppHandle& app;
  const ManagedState& state;
};

// missing_state throws, so these helpers never return null to a body.
std::shared_ptr<DbPool> need_db(const Env& env, const CommandArgs& a) {
  auto db = env.state.get<DbPool>();
  if (!db) a.missing_state("db");
  return db;
}
std::shared_ptr<OcrTaskRegistry> need_registry(const Env& env, const CommandArgs& a) {
  auto reg = env.state.get<OcrTaskRegistry>();
  if (!reg) a.missing_state("state");
  return reg;
}

// The refusal of a path the book commands may not use, if any.
std::optional<Reply> refuse_book_path(const Env& e, const std::string& path) {
  // With no path checker installed, every path is allowed.
  if (!e.bodies.check_book_path) return std::nullopt;
  auto db = e.state.get<DbPool>();
  // The database pool may be absent, and then the checker receives null.
  if (auto refusal = e.bodies.check_book_path(db.get(), path)) return Reply::failure(*refusal);
  return std::nullopt;
}

template <class T>
Reply from(Result<T, CommandError>&& r) {
  // A failed Result becomes a failure reply carrying its CommandError; Unit becomes JSON null, and
  // byte results are sent as a raw body instead of JSON.
  if (!r.ok()) return Reply::failure(r.error());
  if constexpr (std::is_same_v<T, Unit>) {
    return Reply::value(nullptr);
  } else if constexpr (std::is_same_v<T, Bytes> || std::is_same_v<T, MemoryFile>) {
    return Reply::raw(std::move(r.value()));
  } else {
    return Reply::value(r.value());
  }
}
template <class T>
Reply from(Result<T, std::string>&& r) {
  // The string-error variant has no raw branch, so every success is sent as a JSON value.
  if (!r.ok()) return Reply::failure(r.error());
  if constexpr (std::is_same_v<T, Unit>) {
    return Reply::value(nullptr);
  } else {
    return Reply::value(r.value());
  }
}

// Each body decodes its arguments in the order the page contract fixes (injected values first).
using Body = Reply (*)(const Env&, const CommandArgs&);

struct CommandSpec {
  bool task;  // runs on the shell runtime instead of the calling (main) thread
  Body body;
};

const std::unordered_map<std::string_view, CommandSpec>& command_table() {
  // A function-local static: it is built once on first use, thread-safely, and shared by every
  // call.
  static const std::unordered_map<std::string_view, CommandSpec> table = {
      {"read_book_bytes", {true, [](const Env& e, const CommandArgs& a) {
         auto path = a.text("path");
         // offset defaults to 0, and a missing length stays empty in the range. Arguments are
         // decoded before the path check, so a bad argument is reported ahead of a refused path.
         ByteRange range{a.opt_u64("offset").value_or(0), a.opt_u64("length")};
         if (auto refused = refuse_book_path(e, path)) return std::move(*refused);
         return from(e.bodies.read_book_bytes(path, range));
       }}},
      {"book_metadata", {true, [](const Env& e, const CommandArgs& a) {
         auto path = a.text("path");
         if (auto refused = refuse_book_path(e, path)) return std::move(*refused);
         return from(e.bodies.book_metadata(path));
       }}},
      {"import_book_from_path", {true, [](const Env& e, const CommandArgs& a) {
         auto db = need_db(e, a);
         auto id = a.text("id");
         auto path = a.text("path");
         if (auto refused = refuse_book_path(e, path)) return std::move(*refused);
         return from(e.bodies.import_book_from_path(*db, id, path));
       }}},
      {"delete_book_link", {true, [](const Env& e, const CommandArgs& a) {
         auto db = need_db(e, a);
         auto book_id = a.text("bookId");
         return from(e.bodies.delete_book_link(*db, book_id));
       }}},
      {"ocr_probe", {true, [](const Env& e, const CommandArgs&) { return Reply::value(e.bodies.ocr_probe(e.app)); }}},
      {"ocr_start", {true, [](const Env& e, const CommandArgs& a) {
         auto registry = need_registry(e, a);
         ocr::StartArgs s;
         s.book_id = a.text("bookId");
         s.src_path = a.text("srcPath");
         s.dpi = a.opt_u16("dpi");
         s.max_pages = a.opt_u64("maxPages");
         s.resume = a.opt_bool("resume");
         s.engine = a.opt_text("engine");
         // An existing source must be a file the book commands may read (its output lands in the data
         // folder, which they read); a missing one gets the run's own "not found" message.
         std::error_code ec;
         // Existence errors are swallowed into ec and count as a missing file, which skips the
         // check and lets the run report the missing file itself.
         if (e.bodies.check_book_path && std::filesystem::exists(s.src_path, ec)) {
           auto db = e.state.get<DbPool>();
           if (auto refusal = e.bodies.check_book_path(db.get(), s.src_path)) {
             // The refusal record is replaced by a message asking the user to pick the file in the
             // import dialog.
             return Reply::failure("源文件未经授权：" + text::quoted(s.src_path) + "（请在导入对话框中选择它）");
           }
         }
         return from(e.bodies.ocr_start(e.app, registry, s));
       }}},
      {"ocr_cancel", {true, [](const Env& e, const CommandArgs& a) {
         auto registry = need_registry(e, a);
         auto task_id = a.text("taskId");
         return Reply::value(e.bodies.ocr_cancel(*registry, task_id));
       }}},
      {"ocr_output_path", {false, [](const Env& e, const CommandArgs& a) {
         auto book_id = a.text("bookId");
         auto path = e.bodies.ocr_output_path(book_id);
         // When the body gives no path, the reply is JSON null.
         return path ? Reply::value(*path) : Reply::value(nullptr);
       }}},
      {"ocr_discard", {false, [](const Env& e, const CommandArgs& a) {
         auto book_id = a.text("bookId");
         return Reply::value(e.bodies.ocr_discard(book_id));
       }}},
      {"write_export_file", {false, [](const Env& e, const CommandArgs& a) {
         auto path = a.text("path");
         // data may come as a byte array or, when that key is absent, as the request's binary
         // body.
         auto data = a.bytes("data");
         return from(e.bodies.write_export_file(path, data));
       }}},
      // A task: looking for a file manager on the session bus may wait (up to two 1 s time-outs).
      {"reveal_export_file", {true, [](const Env& e, const CommandArgs& a) {
         auto path = a.text("path");
         return from(e.bodies.reveal_export_file(path));
       }}},
      {"save_export_fallback", {false, [](const Env& e, const CommandArgs& a) {
         auto filename = a.text("filename");
         auto data = a.bytes("data");
         return from(e.bodies.save_export_fallback(filename, data));
       }}},
  };
  return table;
}

Reply run_body(const CommandSpec& spec, const std::string& name, const nlohmann::json& args, const std::string* raw,
               const Env& env) {
  try {
    CommandArgs a(name, args, raw);
    // CommandArgs borrows args and raw, which stay alive for the whole call.
    return spec.body(env, a);
  } catch (const ArgError& e) {
    // Argument errors reply with the ArgError text alone; other exceptions are prefixed with the
    // command name.
    return Reply::failure(std::string(e.what()));
  } catch (const std::exception& e) {
    // A body that throws is a fault of ours; the page still gets exactly one failure.
    return Reply::failure("command " + name + " failed: " + e.what());
  }
}

}  // namespace

Dispatcher::Dispatcher(CommandBodies bodies, Spawn spawn, AppHandle& app, const ManagedState& state)
    : bodies_(std::move(bodies)), spawn_(std::move(spawn)), app_(app), state_(state) {}

bool Dispatcher::is_host_command(const std::string& name) { return command_table().count(name) != 0; }

bool Dispatcher::handle(const std::string& name, nlohmann::json args, ResponderPtr reply,
                        std::optional<std::string> raw) {
  const auto& table = command_table();
  const auto it = table.find(name);
  // Returning false lets the caller deal with names that are not host commands, for example with
  // command_not_found.
  if (it == table.end()) return false;
  const CommandSpec spec = it->second;
  if (!spec.task) {
    // Non-task commands run and reply before handle returns.
    reply->send(run_body(spec, name, args, raw ? &*raw : nullptr, Env{bodies_, app_, state_}));
    return true;
  }
  // The closure owns the arguments, the raw body and the responder, and it captures this, so the
  // dispatcher must outlive every spawned task. The raw pointer points into the closure's own copy
  // of the body.
  spawn_([this, spec, name, args = std::move(args), raw = std::move(raw), reply = std::move(reply)] {
    reply->send(run_body(spec, name, args, raw ? &*raw : nullptr, Env{bodies_, app_, state_}));
  });
  return true;
}

std::string command_not_found(const std::string& name) { return "Command " + text::quoted(name) + " not found"; }

}  // namespace qm
