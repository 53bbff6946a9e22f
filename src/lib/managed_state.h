// The application's shared values, one per kind: registered once by the setup step, handed to the
// commands that name them (`db`, `state`) and kept until the process ends.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

class ManagedState {
 public:
  // Registers the value of kind T. A second value of a kind already held is refused (dropped) and
  // false is returned. `T` may be an incomplete type.
  template <class T>
  bool manage(std::shared_ptr<T> value, std::string kind_name) {
    std::lock_guard lock(mu_);
    for (const auto& e : entries_) {
      if (e.key == key<T>()) return false;
    }
    entries_.push_back({key<T>(), std::move(kind_name), std::static_pointer_cast<void>(std::move(value))});
    return true;
  }
  // The value of kind T, or null when none is registered.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mu_);
    for (const auto& e : entries_) {
      if (e.key == key<T>()) return std::static_pointer_cast<T>(e.value);
    }
    return nullptr;
  }
  // Kind names in registration order (for start-up checks and tests).
  std::vector<std::string> kinds() const {
    std::lock_guard lock(mu_);
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
  }

 private:
  template <class T>
  static const void* key() {
    static const char tag = 0;
    return &tag;
  }
  struct Entry {
    const void* key;
    std::string name;
    std::shared_ptr<void> value;
  };
  mutable std::mutex mu_;
  std::vector<Entry> entries_;
};

}  // namespace qm
