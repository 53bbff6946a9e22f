// Running OCR tasks: task id -> child process id, behind one lock. Shared by the OCR commands
// and every run's reader thread; created empty at start-up and kept as managed state.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qm {

class OcrTaskRegistry {
 public:
  void insert(const std::string& task_id, std::uint32_t pid) {
    std::lock_guard lock(mu_);
    tasks_[task_id] = pid;
  }
  // Removes the entry and returns its pid, if it was there.
  std::optional<std::uint32_t> take(const std::string& task_id) {
    std::lock_guard lock(mu_);
    auto it = tasks_.find(task_id);
    if (it == tasks_.end()) return std::nullopt;
    auto pid = it->second;
    tasks_.erase(it);
    return pid;
  }
  std::optional<std::uint32_t> find(const std::string& task_id) const {
    std::lock_guard lock(mu_);
    auto it = tasks_.find(task_id);
    if (it == tasks_.end()) return std::nullopt;
    return it->second;
  }
  std::size_t size() const {
    std::lock_guard lock(mu_);
    return tasks_.size();
  }

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::uint32_t> tasks_;
};

}  // namespace qm
