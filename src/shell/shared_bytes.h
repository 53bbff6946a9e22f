// Large byte replies handed to the page through shared memory instead of the scheme's response
// stream (which WebKit copies to the page in 8 KiB pieces). The IPC router parks an approved reply's
// read-only descriptor (a sealed memory file, or the book file itself for `read_book_bytes`) and
// answers with a one-time ticket; the page's web process redeems the ticket over the web view's
// message channel and reads the descriptor straight into the page's new ArrayBuffer.
// Tickets are random like the IPC token, redeemable once, and dropped unredeemed after a minute.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/memory_file.h"

namespace qm {

// Replies at least this large go through shared memory when the page can take them.
inline constexpr std::size_t kSharedBytesMin = 256 * 1024;
// The content type of a ticket reply ({"ticket": "...", "size": n}).
inline constexpr const char* kSharedBytesType = "application/vnd.quillmar.shared-bytes+json";
// The request header by which the page says it can redeem tickets, and its value.
inline constexpr const char* kSharedBytesHeader = "x-qm-accept-bytes";
inline constexpr const char* kSharedBytesHeaderValue = "shared";
// Names of the web view messages: the page's request ("(s)" ticket) and the host's answers.
inline constexpr const char* kTakeBytesMessage = "qm.take-bytes";
inline constexpr const char* kBytesMessage = "qm.bytes";            // "(tt)" offset, size; one descriptor
inline constexpr const char* kNoBytesMessage = "qm.bytes-missing";  // "(s)" reason

class SharedBytes {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit SharedBytes(std::chrono::milliseconds ttl = std::chrono::minutes(1), Clock clock = nullptr);

  // Parks a memory file; its ticket. Thread-safe.
  std::string put(std::shared_ptr<const MemoryFile> file);
  // Copies `bytes` into a memory file first; nothing when none could be made (the caller then sends
  // the bytes the ordinary way).
  std::optional<std::string> put(const std::vector<std::uint8_t>& bytes);

  // The memory file of a ticket, once; null for an unknown, redeemed or expired ticket.
  std::shared_ptr<const MemoryFile> take(const std::string& ticket);

  std::size_t pending();
  std::size_t redeemed();  // tickets taken so far

 private:
  void drop_expired(std::chrono::steady_clock::time_point now);  // with mutex_ held

  struct Entry {
    std::shared_ptr<const MemoryFile> file;
    std::chrono::steady_clock::time_point expires;
  };
  std::chrono::milliseconds ttl_;
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::size_t redeemed_ = 0;
};

}  // namespace qm
