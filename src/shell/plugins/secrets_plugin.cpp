/*
 * Serves load, set and remove on a SecretStore. Every store call is queued on one SerialWorker, so
 * calls run one at a time, in arrival order, and never on the thread that asked. The store is made
 * by the factory during the first queued operation. Keys and values are checked before anything is
 * queued, so a bad argument fails at once without reaching the store.
 */
#include "shell/plugins/secrets_plugin.h"

#include "shell/serial_worker.h"

namespace qm::shell {

namespace {

struct SecretsService {
  explicit SecretsService(SecretStoreFactory f) : open(std::move(f)) {}
  SecretStoreFactory open;
  std::shared_ptr<SecretStore> store;  // touched on the worker only
  SerialWorker worker;                 // last: joined first

  // Runs `op` on the worker, in posting order, with the store opened.
  template <class Op>
  void run(PluginDone done, Op op) {
    worker.post([this, done = std::move(done), op = std::move(op)] {
      // open() runs on the worker, so whichever operation comes first bears the cost of opening
      // the store.
      if (!store) store = open();
      done(op(*store));
    });
  }
};

std::string key_arg(const PluginRequest& req, const char* command) {
  auto key = arg<std::string>(req, command, "key");
  // rfind at position 0 tests the prefix: "qm.token" passes and "x.qm." fails. Keys longer than
  // 200 characters are refused as well.
  if (key.rfind("qm.", 0) != 0 || key.size() > 200) {
    throw ArgError{std::string("invalid args `key` for command `") + command + "`: not a qm. key"};
  }
  return key;
}

}  // namespace

PluginTable secrets_plugin(SecretStoreFactory open) {
  auto svc = std::make_shared<SecretsService>(std::move(open));
  PluginTable t;
  t["plugin:secrets|load"] = [svc](PluginRequest, PluginDone done) {
    svc->run(std::move(done), [](SecretStore& s) {
      return reply_json({{"values", s.load_all()}, {"storage", s.kind()}});
    });
  };
  t["plugin:secrets|set"] = checked([svc](PluginRequest req, PluginDone done) {
    auto key = key_arg(req, "set");
    auto value = arg<std::string>(req, "set", "value");
    svc->run(std::move(done), [key, value](SecretStore& s) { return reply_json({{"persisted", s.set(key, value)}}); });
  });
  t["plugin:secrets|remove"] = checked([svc](PluginRequest req, PluginDone done) {
    auto key = key_arg(req, "remove");
    svc->run(std::move(done), [key](SecretStore& s) {
      s.remove(key);
      return reply_json(nullptr);
    });
  });
  return t;
}

}  // namespace qm::shell
