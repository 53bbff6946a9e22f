// What a command body may ask of the running application: its resource folder and event emission.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qm {

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // Folder of the installed application's resource files; empty when it cannot be resolved.
  virtual std::optional<std::filesystem::path> resource_dir() const = 0;
  // Sends a named event to the page. Thread-safe; events from one thread arrive in emit order. The
  // payload's members reach the page in the order they were set.
  // Returns false when the event could not be queued (the caller ignores it).
  virtual bool emit(const std::string& event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace qm
