/*
 * Examines, fingerprints and opens book files with POSIX calls. examine_file stats a path,
 * following links, into its kind, size and millisecond modification time. file_fingerprint hashes
 * a bounded prefix of the file plus its size with OpenSSL's SHA-256. read_file_bytes opens the
 * file read-only and hands the descriptor to MemoryFile together with the requested range. Every
 * entry point rejects paths containing a NUL byte before calling the system.
 */
#include "commands/books/book_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <openssl/evp.h>


namespace qm {

std::optional<FileFacts> examine_file(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileFacts f;
  // stat follows links, so a link to a regular file reports Regular.
  f.kind = S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
  f.size = static_cast<std::uint64_t>(st.st_size);
  f.mtime_ms = mtime_ms_from(st.st_mtim);
  return f;
}

std::int64_t mtime_ms_from(const struct timespec& t) {
  // Example: tv_sec 1, tv_nsec 999,999,999 gives 1000 + 999 = 1999.
  if (t.tv_sec < 0) return 0;
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

namespace {

// Reads exactly `n` bytes from the start; false on an error or an early end of file.
bool read_exactly(int fd, unsigned char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    // pread at offset `got` reads from the start of the file whatever the descriptor's position.
    // EINTR retries; a 0 return (end of file) before `n` bytes gives false.
    ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

std::string to_hex(const unsigned char* p, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    // Two digits per byte, high nibble first: 0x3f becomes "3f".
    out[2 * i] = kDigits[p[i] >> 4];
    out[2 * i + 1] = kDigits[p[i] & 0xf];
  }
  return out;
}

}  // namespace

Result<MemoryFile, std::string> read_file_bytes(const std::string& path, ByteRange range) {
  if (path.find('\0') != std::string::npos) return fail(std::string("invalid path"));
  const std::string not_regular = "not a regular file";
  struct stat st {};
  // A failed stat is not refused here; the open below then reports the system's error. Folders
  // pass this check.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A fifo would block and a device may never end (or act on being opened): only files are read.
    return fail(not_regular);
  }
  // Non-blocking only for the open itself, should a fifo have taken the path's place since.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return fail(std::system_category().message(errno));
  auto file = MemoryFile::of_regular_file(std::move(fd), range);
  // MemoryFile's EINVAL is reported as the not-a-regular-file text; other codes become the
  // system's message.
  if (!file) return fail(file.error() == EINVAL ? not_regular : std::system_category().message(file.error()));
  const int flags = ::fcntl(file.value().fd(), F_GETFL);
  // Blocking mode is restored once the open is done, so later reads of this descriptor wait for
  // data normally.
  if (flags < 0 || ::fcntl(file.value().fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return fail(std::system_category().message(errno));
  }
  return std::move(file.value());
}

std::optional<std::string> file_fingerprint(const std::string& path, std::uint64_t size) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // Size 300 reads 300 bytes. A 5 MiB file reads 1,048,576.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kFingerprintSpan));
  // Eight spare bytes behind the data hold the size.
  std::vector<unsigned char> buf(n + 8);
  const bool ok = read_exactly(fd, buf.data(), n);
  ::close(fd);
  if (!ok) return std::nullopt;
  // Little-endian: byte i holds bits 8i to 8i+7, so size 300 (0x12C) appends 2C 01 00 00 00 00 00
  // 00.
  for (int i = 0; i < 8; ++i) buf[n + i] = static_cast<unsigned char>(size >> (8 * i));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // `len` comes back as 32 for SHA-256, giving 64 hex digits.
  if (EVP_Digest(buf.data(), buf.size(), digest, &len, EVP_sha256(), nullptr) != 1) return std::nullopt;
  return to_hex(digest, len);
}

}  // namespace qm
