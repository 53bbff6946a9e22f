/*
 * Parses page-sent JSON only after two checks on the raw text: a byte cap, then a depth scan that
 * ignores brackets inside strings. The parser runs without exceptions, so malformed text becomes a
 * failure text.
 */
#include "lib/json_limits.h"

#include <algorithm>

namespace qm {

namespace {

// The deepest nesting of arrays and objects, counted outside strings, stopping once past `limit`.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // Stopping early keeps the scan short on deep input, since the caller only compares against
      // the limit.
      if (deepest > limit) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Closers never drive the depth below zero; unbalanced text is left for the parser to
      // refuse.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

Result<nlohmann::json, std::string> parse_limited_json(std::string_view text, std::size_t max_bytes) {
  if (text.size() > max_bytes) {
    return fail("the body is " + std::to_string(text.size()) + " bytes of JSON, more than the " +
                std::to_string(max_bytes) + " allowed (send bytes as a raw body)");
  }
  if (nesting_depth(text, kMaxJsonDepth) > kMaxJsonDepth) {
    return fail("the body nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail(std::string("the body is not JSON"));
  return value;
}

}  // namespace qm
