#include "shell/test_commands.h"

#include <thread>

#include "shell/open_grants.h"

namespace qm {

void register_test_commands(IpcRouter& router, AppHandle& app, ThreadPool& tasks) {
  // {value} -> value; {bytes: n} -> n raw bytes (i % 251); a raw body -> its length and first byte.
  router.add_host_command("__test_echo", [](PluginCall& call) {
    if (!call.content_type.empty() && call.content_type.rfind("application/octet-stream", 0) == 0) {
      call.reply->send(Reply::value({{"length", call.body.size()},
                                     {"first", call.body.empty() ? -1 : static_cast<unsigned char>(call.body[0])}}));
      return;
    }
    if (call.args.contains("bytes")) {
      const auto n = call.args["bytes"].get<std::size_t>();
      std::vector<std::uint8_t> out(n);
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i % 251);
      call.reply->send(Reply::raw(std::move(out)));
      return;
    }
    call.reply->send(Reply::value_json(call.args.value("value", nlohmann::json()).dump()));
  });
  // {paths: [...]}: grants the paths as the open dialog would (the book commands may then read them).
  router.add_host_command("__test_grant_open", [](PluginCall& call) {
    for (const auto& p : call.args.value("paths", nlohmann::json::array())) {
      if (p.is_string()) shell::OpenGrants::session().grant(p.get<std::string>());
    }
    call.reply->send(Reply::value(nullptr));
  });
  router.add_host_command("__test_error", [](PluginCall& call) {
    call.reply->send(Reply::failure(CommandError{error_code::kPathNotFound, "path not found: /x"}));
  });
  // {ms} -> replies {ms} after sleeping on the shell runtime.
  router.add_host_command("__test_sleep", [&tasks](PluginCall& call) {
    const int ms = call.args.value("ms", 0);
    tasks.post([ms, reply = call.reply] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      reply->send(Reply::value({{"ms", ms}}));
    });
  });
  // {event, count} -> emits `count` events {seq, text} from a new thread; replies at once.
  router.add_host_command("__test_emit_burst", [&app](PluginCall& call) {
    const std::string event = call.args.value("event", "test:burst");
    const int count = call.args.value("count", 0);
    std::thread([&app, event, count] {
      for (int i = 0; i < count; ++i) {
        app.emit(event, {{"seq", i}, {"text", "quote \" backslash \\ sep \u2028 end"}});
      }
    }).detach();
    call.reply->send(Reply::value(nullptr));
  });
}

}  // namespace qm
