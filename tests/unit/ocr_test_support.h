// Test helpers for the OCR and export commands: paths in a temporary folder, small files, a recording app handle.
#pragma once
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/app_handle.h"
#include "temp_dir.h"

namespace qmtest {

namespace fs = std::filesystem;

// The shared temporary folder, joined as paths.
class TempDir : public qm::test::TempDir {
 public:
  fs::path operator/(const std::string& name) const { return path() / name; }
};

inline void write_file(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Emitted {
  std::string event;
  nlohmann::json payload;
  std::string raw;  // the payload's text as the page receives it
};

// An app handle that records every event; tests wait on it with a timeout.
class RecordingApp : public qm::AppHandle {
 public:
  std::optional<fs::path> resource_dir() const override { return resources; }
  bool emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mu_);
    events_.push_back({event, payload, payload.dump()});
    cv_.notify_all();
    return true;
  }
  // Waits until pred(events) holds; returns the events seen then (or at the timeout).
  std::vector<Emitted> wait_for(const std::function<bool(const std::vector<Emitted>&)>& pred,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return pred(events_); });
    return events_;
  }
  std::vector<Emitted> events() {
    std::lock_guard lock(mu_);
    return events_;
  }

  std::optional<fs::path> resources;

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Emitted> events_;
};

inline std::size_t count_task(const std::vector<Emitted>& events, const std::string& task_id,
                              const std::string& event = "") {
  std::size_t n = 0;
  for (const auto& e : events) {
    if (e.payload.value("taskId", "") == task_id && (event.empty() || e.event == event)) ++n;
  }
  return n;
}

}  // namespace qmtest
