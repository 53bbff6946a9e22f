/*
 * Gives command bodies a resource folder and a way to raise page events. resource_dir prefers a
 * non-empty environment override, else the executable's folder from /proc/self/exe. emit
 * serializes the payload, returning false when that throws, and queues the text on the event bus.
 */
#include "shell/host_app_handle.h"

#include <cstdlib>
#include <system_error>

namespace qm {

std::optional<std::filesystem::path> HostAppHandle::resource_dir() const {
  if (const char* dir = std::getenv("QUILLMAR_RESOURCE_DIR"); dir != nullptr && *dir != '\0') {
    return std::filesystem::path(dir);
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

bool HostAppHandle::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  std::string text;
  try {
    text = payload.dump();
  } catch (const nlohmann::json::exception&) {
    return false;  // invalid UTF-8 in a payload text
  }
  bus_.emit(event, std::move(text));
  return true;
}

}  // namespace qm
