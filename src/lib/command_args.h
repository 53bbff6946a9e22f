// Decoding of a command's JSON arguments by name and type. A missing, mistyped or out-of-range
// argument raises ArgError, whose text names the argument and the command; the body does not run.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm {

class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommandArgs {
 public:
  // `raw`: the request's binary body, or null when the request had none.
  CommandArgs(std::string command, const nlohmann::json& args, const std::string* raw = nullptr)
      : command_(std::move(command)), args_(args), raw_(raw) {}

  std::string text(const char* key) const;
  // A JSON array of integers 0-255; when the key is absent, the request's binary body.
  std::vector<std::uint8_t> bytes(const char* key) const;
  std::optional<std::uint16_t> opt_u16(const char* key) const;
  std::optional<std::uint64_t> opt_u64(const char* key) const;
  std::optional<bool> opt_bool(const char* key) const;
  std::optional<std::string> opt_text(const char* key) const;

  // The failure for an injected value that is not registered.
  [[noreturn]] void missing_state(const char* key) const;

 private:
  const nlohmann::json* find(const char* key) const;  // null when absent or JSON null
  [[noreturn]] void fail(const char* key, const std::string& why) const;

  std::string command_;
  const nlohmann::json& args_;
  const std::string* raw_;
};

}  // namespace qm
