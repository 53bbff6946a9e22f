/*
 * Keeps small JSON object files in one folder. Each file is read once into a cache keyed by its
 * file name, and the plugin:store commands work on that cache. Every command except reload goes
 * through Stores::with, which checks the name, takes the one mutex, finds the cached object and
 * runs the command's body on it. If the body sets `changed`, the whole object is written back
 * atomically before the reply. reload reads the file again and replaces the cached copy. A missing
 * file, or one that is not a JSON object, reads as an empty object.
 */
#include "shell/plugins/store_plugin.h"

#include <memory>
#include <mutex>
#include <string>

#include "lib/unicode_text.h"
#include "shell/file_io.h"

namespace qm::shell {
namespace fs = std::filesystem;

namespace {

class Stores {
 public:
  explicit Stores(fs::path folder) : folder_(std::move(folder)) {}

  // Runs `op` on the store's values under the lock; a true return saves the file.
  template <class Op>
  PluginResult with(const std::string& name, Op op) {
    // The name is checked before the lock is taken, so a bad name never reaches the cache or the
    // disk.
    if (!valid_name(name)) return reply_error("invalid store path: " + text::quoted(name));
    std::lock_guard lock(mu_);
    Json& values = load_locked(name, false);
    bool changed = false;
    // The body runs before any save. If the save then fails, the body's reply is dropped and the
    // save error is sent instead.
    PluginResult out = op(values, changed);
    if (changed) {
      std::error_code ec;
      // The folder is made only when something is saved, so commands that only read never create
      // it.
      fs::create_directories(folder_, ec);
      auto w = write_file_atomic(folder_ / name, values.dump());
      if (!w) return reply_error("failed to save store " + name + ": " + w.error());
    }
    return out;
  }

  // Forgets unsaved state and reads the file again.
  PluginResult reload(const std::string& name) {
    if (!valid_name(name)) return reply_error("invalid store path: " + text::quoted(name));
    std::lock_guard lock(mu_);
    load_locked(name, true);
    return reply_json(nullptr);
  }

 private:
  // The name must be one plain entry inside the folder. It may not be empty, contain '/' or NUL,
  // or be "." or "..". For example, "settings.json" passes and "a/b.json" is refused.
  static bool valid_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
  }

  // With force set, the file is read again even when it is cached. The returned reference points
  // into cache_, and std::map keeps it valid while other names are added.
  Json& load_locked(const std::string& name, bool force) {
    auto it = cache_.find(name);
    if (it != cache_.end() && !force) return it->second;
    Json values = Json::object();
    if (auto bytes = read_whole_file(folder_ / name)) {
      // Parsing runs with exceptions turned off. Text that is not JSON, and valid JSON that is not
      // an object (such as an array), both leave `values` empty.
      auto parsed = Json::parse(bytes.value().begin(), bytes.value().end(), nullptr, false);
      if (parsed.is_object()) values = std::move(parsed);  // an unreadable file reads as empty
    }
    return cache_[name] = std::move(values);
  }

  fs::path folder_;
  std::mutex mu_;
  std::map<std::string, Json> cache_;
};

}  // namespace

PluginTable store_plugin(fs::path folder) {
  auto stores = std::make_shared<Stores>(std::move(folder));
  PluginTable t;
  // Adds "plugin:store|<name>" whose body sees the store's values and the request.
  auto add = [&](const char* name, auto body) {
    // `name` is a string literal, so keeping the pointer is fine. The inner lambda holds `req` by
    // reference, which works because with() runs it at once, under the lock.
    t[std::string("plugin:store|") + name] = checked([stores, name, body](PluginRequest req, PluginDone done) {
      const auto path = arg<std::string>(req, name, "path");
      done(stores->with(path, [&](Json& values, bool& changed) { return body(req, values, changed); }));
    });
  };
  auto ok = [](Json v) { return reply_json(std::move(v)); };
  // load and get_store only send the path back. Going through with() still checks the name and
  // loads the file into the cache.
  add("load", [ok](const PluginRequest& req, Json&, bool&) { return ok(req.args.at("path")); });
  add("get_store", [ok](const PluginRequest& req, Json&, bool&) { return ok(req.args.at("path")); });
  add("get", [ok](const PluginRequest& req, Json& v, bool&) {
    const auto key = arg<std::string>(req, "get", "key");
    // A key that is not there reads as JSON null.
    return ok(v.contains(key) ? v[key] : Json());
  });
  add("has", [ok](const PluginRequest& req, Json& v, bool&) { return ok(v.contains(arg<std::string>(req, "has", "key"))); });
  add("set", [ok](const PluginRequest& req, Json& v, bool& changed) {
    const auto key = arg<std::string>(req, "set", "key");
    // A set with no "value" stores null. Every set saves the file, even when the value is
    // unchanged.
    v[key] = req.args.contains("value") ? req.args.at("value") : Json();
    changed = true;
    return ok(nullptr);
  });
  add("delete", [ok](const PluginRequest& req, Json& v, bool& changed) {
    // The file is saved only when the key existed, and the reply says whether it did.
    changed = v.erase(arg<std::string>(req, "delete", "key")) > 0;
    return ok(changed);
  });
  add("keys", [ok](const PluginRequest&, Json& v, bool&) {
    Json out = Json::array();
    // nlohmann::json keeps object keys in sorted order, so keys, values and entries all come out
    // in the same order, sorted by key.
    for (const auto& [k, _] : v.items()) out.push_back(k);
    return ok(out);
  });
  add("values", [ok](const PluginRequest&, Json& v, bool&) {
    Json out = Json::array();
    for (const auto& [_, val] : v.items()) out.push_back(val);
    return ok(out);
  });
  add("entries", [ok](const PluginRequest&, Json& v, bool&) {
    Json out = Json::array();
    for (const auto& [k, val] : v.items()) out.push_back(Json::array({k, val}));
    return ok(out);
  });
  add("length", [ok](const PluginRequest&, Json& v, bool&) { return ok(v.size()); });
  // clear and reset share this body. Both empty the object and always save.
  auto clear = [ok](const PluginRequest&, Json& v, bool& changed) {
    changed = true;
    v = Json::object();
    return ok(nullptr);
  };
  add("clear", clear);
  add("reset", clear);
  // save changes nothing, but forces the current values to be written.
  add("save", [ok](const PluginRequest&, Json&, bool& changed) {
    changed = true;
    return ok(nullptr);
  });
  // reload is registered outside `add` because it calls Stores::reload instead of running a body
  // through with().
  t["plugin:store|reload"] = checked([stores](PluginRequest req, PluginDone done) {
    done(stores->reload(arg<std::string>(req, "reload", "path")));
  });
  return t;
}

}  // namespace qm::shell
