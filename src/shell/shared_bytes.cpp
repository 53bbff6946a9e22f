/*
 * Keeps a ticket-keyed map of parked memory files with expiry times. Every locked access except
 * redeemed first sweeps expired entries, so expiry needs no timer.
 */
#include "shell/shared_bytes.h"

#include "shell/ipc_router.h"

namespace qm {

SharedBytes::SharedBytes(std::chrono::milliseconds ttl, Clock clock)
    : ttl_(ttl), clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

std::string SharedBytes::put(std::shared_ptr<const MemoryFile> file) {
  std::string ticket = make_ipc_token();
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  drop_expired(now);
  // Entries expire ttl_ after parking. With the one-minute default, a file parked at t is already
  // gone at t+60s, because drop_expired removes entries whose expires is at or before now.
  entries_[ticket] = Entry{std::move(file), now + ttl_};
  return ticket;
}

std::optional<std::string> SharedBytes::put(const std::vector<std::uint8_t>& bytes) {
  auto file = MemoryFile::of(bytes);
  if (!file) return std::nullopt;
  return put(std::make_shared<const MemoryFile>(std::move(file.value())));
}

std::shared_ptr<const MemoryFile> SharedBytes::take(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  drop_expired(clock_());
  auto it = entries_.find(ticket);
  if (it == entries_.end()) return nullptr;
  auto file = std::move(it->second.file);
  entries_.erase(it);
  // Counts only successful takes.
  ++redeemed_;
  return file;
}

std::size_t SharedBytes::pending() {
  std::lock_guard lock(mutex_);
  drop_expired(clock_());
  return entries_.size();
}

std::size_t SharedBytes::redeemed() {
  std::lock_guard lock(mutex_);
  return redeemed_;
}

void SharedBytes::drop_expired(std::chrono::steady_clock::time_point now) {
  std::erase_if(entries_, [now](const auto& e) { return e.second.expires <= now; });
}

}  // namespace qm
