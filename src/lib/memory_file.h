// Bytes in a sealed anonymous memory file (memfd): written once, then neither writable nor resizable.
// A reply held this way can hand its descriptor to another process instead of copying the bytes, and
// filling one never touches fresh user memory (the kernel allocates its pages), which on virtual
// machines costs more than the copy itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lib/result.h"

namespace qm {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class MemoryFile {
 public:
  // Everything `source` reads from its current offset to its end. Failures give the errno of the
  // failing call (a folder fails with EISDIR).
  static Result<MemoryFile, int> read_all_of(int source);
  static Result<MemoryFile, int> of(std::span<const std::uint8_t> bytes);

  int fd() const { return fd_.get(); }
  std::size_t size() const { return size_; }
  // The bytes back in ordinary memory.
  Result<std::vector<std::uint8_t>, int> bytes() const;

 private:
  MemoryFile(UniqueFd fd, std::size_t size) : fd_(std::move(fd)), size_(size) {}
  UniqueFd fd_;
  std::size_t size_ = 0;
};

}  // namespace qm
