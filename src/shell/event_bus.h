// Host -> page events. Any thread emits; one FIFO keeps the order; the main loop drains it and
// delivers each event to the page in emit order.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

struct PageEvent {
  std::string name;
  std::string payload;  // JSON text
};

class EventBus {
 public:
  // `wake` asks the main loop to call drain() soon; it is called at most once per batch, from the
  // emitting thread, and must itself be thread-safe.
  using Wake = std::function<void()>;
  explicit EventBus(Wake wake) : wake_(std::move(wake)) {}

  void emit(std::string name, std::string payload_json);
  // Takes every queued event, oldest first. A later emit schedules a new drain.
  std::vector<PageEvent> take();

 private:
  std::mutex mu_;
  std::deque<PageEvent> queue_;
  bool scheduled_ = false;
  Wake wake_;
};

}  // namespace qm
