/*
 * Implements the typed accessors of CommandArgs: each looks up a key through find, checks its JSON
 * type and range, and throws ArgError through fail on any mismatch, so a command body never sees a
 * wrong value.
 */
#include "lib/command_args.h"

#include <limits>

namespace qm {

void CommandArgs::fail(const char* key, const std::string& why) const {
  throw ArgError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + why);
}

void CommandArgs::missing_state(const char* key) const {
  throw ArgError("state not managed for field `" + std::string(key) + "` on command `" + command_ +
                 "`: the setup step has not registered it");
}

const nlohmann::json* CommandArgs::find(const char* key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  // JSON null counts as absent, so optional accessors return nullopt for it and required ones
  // report the key as missing.
  if (it == args_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string CommandArgs::text(const char* key) const {
  const auto* v = find(key);
  if (v == nullptr) fail(key, "missing required key");
  if (!v->is_string()) fail(key, "invalid type: " + std::string(v->type_name()) + ", expected a string");
  return v->get<std::string>();
}

std::optional<std::string> CommandArgs::opt_text(const char* key) const {
  if (find(key) == nullptr) return std::nullopt;
  // A value that is present but not a string still fails, through text.
  return text(key);
}

std::vector<std::uint8_t> CommandArgs::bytes(const char* key) const {
  const auto* v = find(key);
  // The raw body is used only when the key is absent or null; a key that is present must hold a
  // valid array.
  if (v == nullptr && raw_ != nullptr) return std::vector<std::uint8_t>(raw_->begin(), raw_->end());
  if (v == nullptr) fail(key, "missing required key");
  if (!v->is_array()) fail(key, "invalid type: " + std::string(v->type_name()) + ", expected a sequence of bytes");
  std::vector<std::uint8_t> out;
  out.reserve(v->size());
  for (const auto& e : *v) {
    // Each element must be an integer from 0 to 255: [1, 256] fails on 256, and 1.0 fails because
    // it is a float.
    if (!e.is_number_integer() || e.get<std::int64_t>() < 0 || e.get<std::int64_t>() > 255) {
      fail(key, "invalid value: " + e.dump() + ", expected an integer from 0 to 255");
    }
    out.push_back(static_cast<std::uint8_t>(e.get<std::int64_t>()));
  }
  return out;
}

namespace {
// An unsigned integer of at most `max`; floats, negatives and other types are refused.
std::optional<std::uint64_t> as_unsigned(const nlohmann::json& v, std::uint64_t max) {
  // The JSON library may store a non-negative integer as either unsigned or signed, so both
  // branches are checked; a signed value is accepted only when it is not negative.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= max) return n;
  } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
    const auto n = static_cast<std::uint64_t>(v.get<std::int64_t>());
    if (n <= max) return n;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::uint16_t> CommandArgs::opt_u16(const char* key) const {
  const auto* v = find(key);
  if (v == nullptr) return std::nullopt;
  const auto n = as_unsigned(*v, std::numeric_limits<std::uint16_t>::max());
  // Example: 70000 exceeds 65535 and fails, while 80 passes.
  if (!n) fail(key, "invalid value: " + v->dump() + ", expected an integer from 0 to 65535");
  return static_cast<std::uint16_t>(*n);
}

std::optional<std::uint64_t> CommandArgs::opt_u64(const char* key) const {
  const auto* v = find(key);
  if (v == nullptr) return std::nullopt;
  const auto n = as_unsigned(*v, std::numeric_limits<std::uint64_t>::max());
  if (!n) fail(key, "invalid value: " + v->dump() + ", expected a non-negative integer");
  return n;
}

std::optional<bool> CommandArgs::opt_bool(const char* key) const {
  const auto* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) fail(key, "invalid type: " + std::string(v->type_name()) + ", expected a boolean");
  return v->get<bool>();
}

}  // namespace qm
