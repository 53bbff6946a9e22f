// The shape of one plugin command as the router runs it: decoded arguments (and a raw body when the
// page sent bytes), a reply that is JSON or raw bytes, a failure that is a JSON value (a message
// text or an object). A command answers through `done`, exactly once, now or later, from any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result.h"

namespace qm::shell {

using Json = nlohmann::json;
using ByteVec = std::vector<std::uint8_t>;

struct PluginRequest {
  Json args = Json::object();  // the JSON arguments (an object)
  ByteVec raw;                 // an application/octet-stream body, when the page sent one
};

using PluginReply = std::variant<Json, ByteVec>;
using PluginResult = Result<PluginReply, Json>;
using PluginDone = std::function<void(PluginResult)>;
using PluginHandler = std::function<void(PluginRequest, PluginDone)>;

// Full name ("plugin:fs|exists") -> handler.
using PluginTable = std::map<std::string, PluginHandler>;

// For commands that answer at once.
template <class F>
PluginHandler sync_handler(F body) {
  return [body = std::move(body)](PluginRequest req, PluginDone done) { done(body(req)); };
}

inline PluginResult reply_json(Json v) { return PluginReply(std::move(v)); }
inline PluginResult reply_bytes(ByteVec v) { return PluginReply(std::move(v)); }
inline PluginResult reply_error(std::string message) { return fail(Json(std::move(message))); }

// Reads a field of the arguments: a missing or mistyped argument is the caller's fault, reported as
// "invalid args `name` for command `cmd`: ...". Throws ArgError.
struct ArgError {
  std::string message;
};
template <class T>
T arg(const PluginRequest& req, const char* command, const char* name) {
  const auto it = req.args.find(name);
  if (it == req.args.end() || it->is_null()) {
    throw ArgError{std::string("invalid args `") + name + "` for command `" + command + "`: missing required key " + name};
  }
  try {
    return it->get<T>();
  } catch (const nlohmann::json::exception& e) {
    throw ArgError{std::string("invalid args `") + name + "` for command `" + command + "`: " + e.what()};
  }
}
template <class T>
T arg_or(const PluginRequest& req, const char* command, const char* name, T fallback) {
  const auto it = req.args.find(name);
  if (it == req.args.end() || it->is_null()) return fallback;
  return arg<T>(req, command, name);
}

// Wraps a body so an ArgError becomes the failure reply.
template <class F>
PluginHandler checked(F body) {
  return [body = std::move(body)](PluginRequest req, PluginDone done) {
    try {
      body(std::move(req), done);
    } catch (const ArgError& e) {
      done(reply_error(e.message));
    }
  };
}

}  // namespace qm::shell
