/*
 * Wraps POSIX calls for whole-file reads, atomic replacement and appends, turning each errno into
 * its strerror text inside a Result. write_all loops until every byte is written and retries
 * interrupted calls; both writers rely on it.
 */
#include "shell/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm::shell {
namespace fs = std::filesystem;

std::string system_error_text(int err) { return std::strerror(err); }

namespace {

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> read_whole_file(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(system_error_text(errno));
  struct stat st {};
  // Opening a folder read-only succeeds, so EISDIR is reported here by hand.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(system_error_text(EISDIR));
  }
  std::vector<std::uint8_t> out;
  // The size only reserves space. Reading goes on to end of file, so a file that reports size 0 is
  // still read whole.
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  std::uint8_t buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(system_error_text(err));
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

Result<Unit, std::string> write_file_atomic(const fs::path& p, std::string_view data) {
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(system_error_text(EISDIR));
    // An existing file's permission bits are kept; a new file gets 0644 instead of mkstemp's
    // owner-only mode.
    mode = st.st_mode & 07777;
  }
  // The temporary file sits beside the target so rename stays on one file system: "/d/a.txt" uses
  // "/d/.a.txt.qm-XXXXXX", whose X's mkstemp replaces.
  std::string tmpl = (p.parent_path() / ("." + p.filename().string() + ".qm-XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail(system_error_text(errno));
  bool ok = write_all(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  // A failing close can report a lost write, so it counts too, but only the first error's text is
  // kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmpl.c_str(), p.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  // On any failure the temporary file is removed and the target is left as it was.
  if (!ok) {
    ::unlink(tmpl.c_str());
    return fail(system_error_text(err));
  }
  return Unit{};
}

Result<Unit, std::string> append_file(const fs::path& p, std::string_view data, bool create) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) return fail(system_error_text(errno));
  const bool ok = write_all(fd, data);
  const int err = errno;
  ::close(fd);
  if (!ok) return fail(system_error_text(err));
  return Unit{};
}

}  // namespace qm::shell
