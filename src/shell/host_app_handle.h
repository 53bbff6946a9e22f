// The application handle that command bodies receive as `app`.
#pragma once
#include "lib/app_handle.h"
#include "shell/event_bus.h"

namespace qm {

class HostAppHandle : public AppHandle {
 public:
  explicit HostAppHandle(EventBus& bus) : bus_(bus) {}
  // $QUILLMAR_RESOURCE_DIR when set, else the folder of the running program.
  std::optional<std::filesystem::path> resource_dir() const override;
  bool emit(const std::string& event, const nlohmann::ordered_json& payload) override;

 private:
  EventBus& bus_;
};

}  // namespace qm
