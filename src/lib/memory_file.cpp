#include "lib/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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

// errno of a failed write, or 0.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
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

Result<MemoryFile, int> MemoryFile::read_all_of(int source) {
  auto fd = new_memory_file();
  if (!fd) return fail(fd.error());
  // One reused buffer per thread: a fresh one per call would be fresh memory to touch each time.
  constexpr std::size_t kChunk = 1 << 20;
  thread_local std::unique_ptr<std::uint8_t[]> chunk;
  if (!chunk) chunk = std::make_unique<std::uint8_t[]>(kChunk);
  std::size_t size = 0;
  for (;;) {
    const ssize_t n = ::read(source, chunk.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) break;
    if (int err = write_all(fd.value().get(), chunk.get(), static_cast<std::size_t>(n))) return fail(err);
    size += static_cast<std::size_t>(n);
  }
  if (int err = seal(fd.value().get())) return fail(err);
  return MemoryFile(std::move(fd.value()), size);
}

Result<MemoryFile, int> MemoryFile::of(std::span<const std::uint8_t> bytes) {
  auto fd = new_memory_file();
  if (!fd) return fail(fd.error());
  if (int err = write_all(fd.value().get(), bytes.data(), bytes.size())) return fail(err);
  if (int err = seal(fd.value().get())) return fail(err);
  return MemoryFile(std::move(fd.value()), bytes.size());
}

Result<std::vector<std::uint8_t>, int> MemoryFile::bytes() const {
  std::vector<std::uint8_t> out(size_);
  std::size_t done = 0;
  while (done < size_) {
    const ssize_t n = ::pread(fd_.get(), out.data() + done, size_ - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return fail(EIO);
    done += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace qm
