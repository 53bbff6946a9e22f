/*
 * A compare-and-swap lets only the first send deliver, and the deliver function is moved out so it
 * runs once.
 */
#include "lib/reply.h"

namespace qm {

Responder::~Responder() {
  if (!done_.load()) send(Reply::failure(std::string("the command ended without a reply")));
}

bool Responder::send(Reply reply) {
  bool expected = false;
  if (!done_.compare_exchange_strong(expected, true)) return false;
  if (deliver_) {
    auto deliver = std::move(deliver_);
    deliver(std::move(reply));
  }
  return true;
}

}  // namespace qm
