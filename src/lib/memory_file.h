// Reply bytes behind a read-only file descriptor, so another process can read them itself instead of
// being sent a copy. Either a sealed anonymous memory file (memfd: written once, then neither writable
// nor resizable), or a regular file on disk opened read-only, whose bytes are read only when collected
// (one copy in all: the file straight into its reader's buffer). A file on disk may shrink meanwhile:
// readers take exactly `size()` bytes and treat fewer as a failure, never as the whole reply.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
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

// A stretch of a file: `length` bytes from `offset`, or up to the end without a length. Either may reach
// past the end: the stretch then stops there (as a Blob's slice does).
struct ByteRange {
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> length;
};

class MemoryFile {
 public:
  // The bytes copied into a new sealed memory file.
  static Result<MemoryFile, int> of(std::span<const std::uint8_t> bytes);
  // A regular file opened read-only, held as it is: the reply is `range` of it as the file is now (the
  // whole file by default; nothing for a range that starts past its end). Failures give an errno: EISDIR
  // for a folder, EINVAL for anything else that is not a regular file.
  static Result<MemoryFile, int> of_regular_file(UniqueFd file, ByteRange range = {});

  int fd() const { return fd_.get(); }
  // Where the reply's bytes start in the file (0 for a memory file).
  std::uint64_t offset() const { return offset_; }
  std::size_t size() const { return size_; }
  // The bytes back in ordinary memory; ENODATA when the file now holds fewer than `offset() + size()`.
  Result<std::vector<std::uint8_t>, int> bytes() const;

 private:
  MemoryFile(UniqueFd fd, std::uint64_t offset, std::size_t size) : fd_(std::move(fd)), offset_(offset), size_(size) {}
  UniqueFd fd_;
  std::uint64_t offset_ = 0;
  std::size_t size_ = 0;
};

}  // namespace qm
