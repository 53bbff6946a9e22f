#include "lib/command_error.h"

#include <nlohmann/json.hpp>

namespace qm {

std::string CommandError::to_json() const {
  // The message is escaped by the JSON writer; the two members are written in a fixed order.
  return "{\"code\":" + std::to_string(code) + ",\"message\":" + nlohmann::json(message).dump() + "}";
}

}  // namespace qm
