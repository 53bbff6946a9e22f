/*
 * Text helpers for UTF-8 built on GLib: trimming Unicode white space from both ends, validity
 * checks, lossy repair, cutting to a count of code points, and shortening long text for messages.
 * Invalid bytes are never decoded as white space. Trimming stops at them, and counting steps over
 * them one byte at a time.
 */
#include "lib/unicode_text.h"

#include <glib.h>

namespace qm::text {
namespace {

bool is_white_space(gunichar c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Length in bytes of the code point that starts at s[i], or 0 when it is not valid UTF-8.
std::size_t sequence_length(std::string_view s, std::size_t i) {
  const gchar* p = s.data() + i;
  gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(s.size() - i));
  // GLib returns -1 for an invalid sequence and -2 for one cut off by the end of the view.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return 0;
  return static_cast<std::size_t>(g_utf8_next_char(p) - p);
}

}  // namespace

std::string_view trim_unicode_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t len = sequence_length(s, begin);
    if (len == 0 || !is_white_space(g_utf8_get_char(s.data() + begin))) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // If the decoded length does not reach end, the tail is invalid or truncated, and trimming
    // stops there.
    if (sequence_length(s, start) != end - start) break;
    if (!is_white_space(g_utf8_get_char(s.data() + start))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view s) {
  return g_utf8_validate_len(s.data(), s.size(), nullptr);
}

std::string utf8_lossy(std::string_view bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

std::string first_code_points(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; count < n && i < s.size(); ++count) {
    std::size_t len = sequence_length(s, i);
    // An invalid byte counts as one code point, so the loop always advances.
    i += len == 0 ? 1 : len;
  }
  return std::string(s.substr(0, i));
}

std::string quoted(std::string_view s) {
  if (s.size() <= kMaxQuoted) return std::string(s);
  std::size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
  return std::string(s.substr(0, cut)) + "… (" + std::to_string(s.size()) + " bytes)";
}

}  // namespace qm::text
