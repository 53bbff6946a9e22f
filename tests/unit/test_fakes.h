// Small fakes shared by the host unit tests.
#pragma once
#include "lib/app_handle.h"

namespace qm::testing_fakes {

// An application handle that resolves no resource folder and accepts every event.
struct NullApp : AppHandle {
  std::optional<std::filesystem::path> resource_dir() const override { return std::nullopt; }
  bool emit(const std::string&, const nlohmann::ordered_json&) override { return true; }
};

}  // namespace qm::testing_fakes
