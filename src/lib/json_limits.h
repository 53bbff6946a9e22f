// Parsing JSON that the page sent, within limits: a request body of at most 64 MiB of text and at most
// 512 levels of nested arrays and objects. Deeper values would exhaust the stack of whatever walks
// them (copying, printing), and bytes travel as a raw body instead (see the IPC router).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/result.h"

namespace qm {

inline constexpr std::size_t kMaxJsonBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxJsonDepth = 512;

// The value, or why it was refused ("the body is not JSON", "… nests deeper than 512 levels", …).
Result<nlohmann::json, std::string> parse_limited_json(std::string_view text, std::size_t max_bytes = kMaxJsonBytes);

}  // namespace qm
