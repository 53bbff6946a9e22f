// The failure record of the book commands: {code, message}, serialised with code first.
#pragma once
#include <cstdint>
#include <string>

namespace qm {

struct CommandError {
  std::uint32_t code = 0;
  std::string message;

  // Exactly {"code":N,"message":"..."} in that order.
  std::string to_json() const;
};

namespace error_code {
inline constexpr std::uint32_t kPathNotFound = 10001;
inline constexpr std::uint32_t kTooLarge = 10002;
inline constexpr std::uint32_t kNotAllowed = 10003;  // a path the book commands may not touch
inline constexpr std::uint32_t kNotAFile = 10004;
inline constexpr std::uint32_t kReadFailed = 10010;
inline constexpr std::uint32_t kDatabase = 10100;
}  // namespace error_code

}  // namespace qm
