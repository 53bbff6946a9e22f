// Small UTF-8 text helpers shared by the command bodies.
#pragma once
#include <string>
#include <string_view>

namespace qm::text {

// Removes Unicode white space (the White_Space property) from both ends. Invalid UTF-8 is left alone.
std::string_view trim_unicode_space(std::string_view s);

bool is_valid_utf8(std::string_view s);

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The first `n` code points of valid UTF-8 text (never cuts inside a sequence).
std::string first_code_points(std::string_view s, std::size_t n);

// Messages quote what the page sent at most this long (a path never needs more).
inline constexpr std::size_t kMaxQuoted = 4096;
// `s` as a message quotes it: whole when it is at most kMaxQuoted bytes, else its first bytes (never
// inside a UTF-8 sequence) followed by "… (N bytes)".
std::string quoted(std::string_view s);

}  // namespace qm::text
