/*
 * Wraps an Updater as four commands. Each runs its work on a new detached thread and answers
 * through `done` from that thread. download and download_and_install pass in a sink. The sink
 * sends every progress report from the updater as one kUpdaterProgressEvent, tagged with the
 * page's channel. Arguments are read on the calling thread, so a missing or mistyped rid fails at
 * once and no thread is started.
 */
#include "shell/plugins/updater_plugin.h"

#include <thread>

namespace qm::shell {

namespace {

using Emit = std::function<void(const std::string&, const Json&)>;

// Runs `work` on a thread of its own and answers with its result.
template <class Work>
void in_background(PluginDone done, Work work) {
  // The thread is detached and nothing waits for it, so `done` is called from the background
  // thread when the work returns.
  std::thread([done = std::move(done), work = std::move(work)]() mutable { done(work()); }).detach();
}

// emit and channel are copied into the sink, so it can be used after the command's handler has
// returned.
UpdateEventSink channel_sink(const Emit& emit, Json channel) {
  return [emit, channel](const std::string& event, const Json& data) {
    emit(kUpdaterProgressEvent, {{"channel", channel}, {"event", event}, {"data", data}});
  };
}

PluginResult unit_reply(const Result<Unit, std::string>& r) {
  return r ? reply_json(nullptr) : reply_error(r.error());
}

}  // namespace

PluginTable updater_plugin(std::shared_ptr<Updater> updater, Emit emit) {
  PluginTable t;
  t["plugin:updater|check"] = [updater](PluginRequest, PluginDone done) {
    in_background(std::move(done), [updater] {
      auto r = updater->check();
      return r ? reply_json(std::move(r.value())) : reply_error(r.error());
    });
  };
  t["plugin:updater|download"] = checked([updater, emit](PluginRequest req, PluginDone done) {
    const auto rid = arg<std::uint64_t>(req, "download", "rid");
    // If the page sent no channel, the events carry null as their channel.
    auto sink = channel_sink(emit, req.args.value("channel", Json()));
    in_background(std::move(done), [updater, rid, sink] { return unit_reply(updater->download(rid, sink)); });
  });
  t["plugin:updater|install"] = checked([updater](PluginRequest req, PluginDone done) {
    const auto rid = arg<std::uint64_t>(req, "install", "rid");
    in_background(std::move(done), [updater, rid] { return unit_reply(updater->install(rid)); });
  });
  t["plugin:updater|download_and_install"] = checked([updater, emit](PluginRequest req, PluginDone done) {
    const auto rid = arg<std::uint64_t>(req, "download_and_install", "rid");
    auto sink = channel_sink(emit, req.args.value("channel", Json()));
    in_background(std::move(done), [updater, rid, sink] {
      auto got = updater->download(rid, sink);
      // install runs only after a successful download. A failed download passes its own error on,
      // unchanged, as the reply.
      return unit_reply(got ? updater->install(rid) : got);
    });
  });
  return t;
}

}  // namespace qm::shell
