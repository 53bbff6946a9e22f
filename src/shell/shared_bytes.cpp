#include "shell/shared_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "shell/ipc_router.h"

namespace qm {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A memory file holding `bytes`, sealed so that neither its size nor its contents can change.
UniqueFd sealed_memory_file(const std::vector<std::uint8_t>& bytes) {
  UniqueFd fd(::memfd_create("quillmar-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return {};
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return {};
  if (!write_all(fd.get(), bytes.data(), bytes.size())) return {};
  if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return {};
  return fd;
}

}  // namespace

SharedBytes::SharedBytes(std::chrono::milliseconds ttl, Clock clock)
    : ttl_(ttl), clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

std::optional<std::string> SharedBytes::put(const std::vector<std::uint8_t>& bytes) {
  UniqueFd fd = sealed_memory_file(bytes);
  if (!fd) return std::nullopt;
  std::string ticket = make_ipc_token();
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  drop_expired(now);
  entries_[ticket] = Entry{std::move(fd), bytes.size(), now + ttl_};
  return ticket;
}

std::optional<SharedBytes::Taken> SharedBytes::take(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  drop_expired(clock_());
  auto it = entries_.find(ticket);
  if (it == entries_.end()) return std::nullopt;
  Taken out{std::move(it->second.fd), it->second.size};
  entries_.erase(it);
  ++redeemed_;
  return out;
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
