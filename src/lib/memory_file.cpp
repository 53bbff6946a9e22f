/*
 * Builds MemoryFile values in two ways: by copying bytes into an anonymous memory file that is
 * then sealed, or by wrapping an open regular file with a clamped range. Both hold a UniqueFd that
 * closes the descriptor when it is dropped. bytes() reads the recorded range back with pread, so
 * the descriptor's file position is never used.
 */
#include "lib/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qm {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Without this check, a self-move would close the descriptor it goes on holding.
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

// errno of a failed write, or 0.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that makes no progress would loop forever, so it is reported as EIO.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

Result<UniqueFd, int> new_memory_file() {
  UniqueFd fd(::memfd_create("quillmar-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return fail(errno);
  return fd;
}

int seal(int fd) {
  return ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0 ? 0 : errno;
}

}  // namespace

Result<MemoryFile, int> MemoryFile::of(std::span<const std::uint8_t> bytes) {
  auto fd = new_memory_file();
  if (!fd) return fail(fd.error());
  if (int err = write_all(fd.value().get(), bytes.data(), bytes.size())) return fail(err);
  // Sealing after the write blocks any later write, shrink, grow or further seal.
  if (int err = seal(fd.value().get())) return fail(err);
  return MemoryFile(std::move(fd.value()), 0, bytes.size());
}

Result<MemoryFile, int> MemoryFile::of_regular_file(UniqueFd file, ByteRange range) {
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  const auto whole = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t offset = std::min(range.offset, whole);
  // Example: a 100-byte file with offset 40 and length 100 gives size 60. An offset of 150 clamps
  // to 100 and gives size 0.
  const std::uint64_t size = std::min(whole - offset, range.length.value_or(whole));
  return MemoryFile(std::move(file), offset, static_cast<std::size_t>(size));
}

Result<std::vector<std::uint8_t>, int> MemoryFile::bytes() const {
  std::vector<std::uint8_t> out(size_);
  std::size_t done = 0;
  while (done < size_) {
    const ssize_t n = ::pread(fd_.get(), out.data() + done, size_ - done, static_cast<off_t>(offset_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    // The file ended before the range did: a shrunk file is a failure, not a shorter reply.
    if (n == 0) return fail(ENODATA);
    done += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace qm
