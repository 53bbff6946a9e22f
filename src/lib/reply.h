// One reply to one page request, and the channel that delivers it exactly once.
// Encoding rule, the same for host and plugin commands: a success is JSON or raw bytes; a failure is
// a JSON value (a CommandError object or a text) that the page receives as the rejection value.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_error.h"
#include "lib/memory_file.h"

namespace qm {

struct Reply {
  enum class Kind { Value, Bytes, Failure };
  Kind kind = Kind::Value;
  std::string json = "null";        // Value and Failure: the JSON text
  std::vector<std::uint8_t> bytes;  // Bytes: the raw body
  std::shared_ptr<const MemoryFile> file;  // Bytes: the raw body in a memory file instead (then `bytes` is empty)

  static Reply value(const nlohmann::ordered_json& v) { return {Kind::Value, v.dump(), {}, nullptr}; }
  static Reply value_json(std::string json_text) { return {Kind::Value, std::move(json_text), {}, nullptr}; }
  static Reply raw(std::vector<std::uint8_t> b) { return {Kind::Bytes, {}, std::move(b), nullptr}; }
  static Reply raw(MemoryFile f) { return {Kind::Bytes, {}, {}, std::make_shared<const MemoryFile>(std::move(f))}; }
  static Reply failure(const std::string& text) { return {Kind::Failure, nlohmann::json(text).dump(), {}, nullptr}; }
  static Reply failure(const CommandError& e) { return {Kind::Failure, e.to_json(), {}, nullptr}; }

  bool ok() const { return kind != Kind::Failure; }
};

// Delivers the first reply sent and ignores any later one. Thread-safe: a task may answer from a
// worker; the deliver function decides on which thread the transport is finished. A responder that is
// destroyed without a reply answers with a failure text, so an accepted request is always answered.
class Responder {
 public:
  using Deliver = std::function<void(Reply)>;
  explicit Responder(Deliver deliver) : deliver_(std::move(deliver)) {}
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // True when this was the first reply.
  bool send(Reply reply);
  bool answered() const { return done_.load(); }

 private:
  Deliver deliver_;
  std::atomic<bool> done_{false};
};
using ResponderPtr = std::shared_ptr<Responder>;

inline ResponderPtr make_responder(Responder::Deliver deliver) {
  return std::make_shared<Responder>(std::move(deliver));
}

}  // namespace qm
