/*
 * Queues events under the mutex and wakes the main loop once per batch. scheduled_ stays set from
 * the first emit until take empties the queue, and wake_ is called outside the lock.
 */
#include "shell/event_bus.h"

namespace qm {

void EventBus::emit(std::string name, std::string payload_json) {
  bool wake = false;
  {
    std::lock_guard lock(mu_);
    queue_.push_back({std::move(name), std::move(payload_json)});
    if (!scheduled_) {
      scheduled_ = true;
      wake = true;
    }
  }
  if (wake && wake_) wake_();
}

std::vector<PageEvent> EventBus::take() {
  std::lock_guard lock(mu_);
  std::vector<PageEvent> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  scheduled_ = false;
  return out;
}

}  // namespace qm
