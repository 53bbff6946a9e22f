/*
 * Writes export bytes to disk in two ways: to a path the user picked in this session's save
 * dialog, overwriting it, or into an export folder under the user's download area with a name that
 * is not yet taken. write_whole does the raw open, write and close for both. host_download_places
 * gathers HOME, the desktop download folder and the temp folder, and choose_export_base picks the
 * first of them that exists. Each successful write is passed to remember_written so reveal_with
 * may later show that file, and each failure comes back as a message with the system's error
 * description.
 */
#include "commands/export/export_files.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <glib.h>

#include "commands/export/export_names.h"
#include "commands/export/reveal.h"
#include "lib/unicode_text.h"
#include "shell/save_dialog_grants.h"

namespace qm::exporting {
namespace fs = std::filesystem;

namespace {

constexpr const char* kNulInName = "写入失败：文件名含有空字符";

// An errno that strerrordesc_np does not know yields null, which is reported as a fixed text.
std::string os_text(int err) {
  const char* d = strerrordesc_np(err);
  return d ? d : "unknown error";
}

// fs::status follows symlinks, so a dangling link counts as missing, and so does any status error.
bool has_metadata(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

// Writes the whole file. With `exclusive` the file must not exist yet (EEXIST is returned as such) and
// a failed write removes the file it created. Returns 0 or an errno value.
int write_whole(const fs::path& path, const Bytes& data, bool exclusive) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno;
  int err = 0;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A close error is reported only when every write succeeded, so the first failure is the one
  // returned.
  if (::close(fd) != 0 && err == 0) err = errno;
  // Only exclusive mode unlinks: there O_EXCL proves this call created the file, while with
  // O_TRUNC the file may have been one that already existed.
  if (err != 0 && exclusive) ::unlink(path.c_str());
  return err;
}

}  // namespace

DownloadPlaces host_download_places() {
  DownloadPlaces places;
  if (const char* home = std::getenv("HOME"); home && *home && text::is_valid_utf8(home)) places.home = fs::path(home);
  if (const char* dl = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dl && *dl && text::is_valid_utf8(dl)) {
    fs::path p(dl);
    // A download folder equal to HOME after lexical normalisation (e.g. "/home/x/../a" against
    // "/home/a") is dropped, so exports go to HOME/Downloads rather than HOME itself.
    if (!places.home || p.lexically_normal() != places.home->lexically_normal()) places.xdg_download = p;
  }
  places.temp = fs::path(g_get_tmp_dir());
  return places;
}

fs::path choose_export_base(const DownloadPlaces& places) {
  if (places.xdg_download && has_metadata(*places.xdg_download)) return *places.xdg_download;
  if (places.home) {
    fs::path downloads = *places.home / "Downloads";
    if (has_metadata(downloads)) return downloads;
  }
  return places.temp;
}

Result<std::string, std::string> write_granted_file(const std::string& path, const Bytes& data) {
  if (text::trim_unicode_space(path).empty()) return fail(std::string("保存路径为空"));
  // open() reads the path only up to its first NUL, so an embedded one would write a file other
  // than the one granted.
  if (path.find('\0') != std::string::npos) return fail(std::string(kNulInName));
  // Only a file the user picked in this session's save dialog: the page cannot name just any path.
  if (!shell::SaveDialogGrants::session().contains(path)) return fail(std::string("写入失败：路径未经保存对话框授权"));
  fs::path target(path);
  fs::path parent = target.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fail("创建目录失败：" + os_text(ec.value()));
  }
  // Not exclusive: the user chose this path in the dialog, so an existing file there is
  // overwritten.
  if (int err = write_whole(target, data, false)) return fail("写入失败：" + os_text(err));
  remember_written(path);
  return path;
}

Result<std::string, std::string> save_into_export_folder(const DownloadPlaces& places, const std::string& filename,
                                                        const Bytes& data) {
  if (filename.find('\0') != std::string::npos) return fail(std::string(kNulInName));
  fs::path folder = choose_export_base(places) / kExportFolderName;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("创建导出目录失败：" + os_text(ec.value()));

  const std::string name = clean_export_name(filename);
  // Example: with "a.txt" already present, n=1 tries "a.txt", n=2 tries "a (2).txt", and so on up
  // to 999; O_EXCL makes a taken name fail with EEXIST instead of being overwritten, even when
  // another writer races.
  for (int n = 1; n <= kMaxClashNumber; ++n) {
    fs::path candidate = folder / (n == 1 ? name : clash_name(name, n));
    int err = write_whole(candidate, data, true);
    if (err == 0) {
      remember_written(candidate.string());
      return candidate.string();
    }
    // Any error other than a taken name ends the search at once.
    if (err != EEXIST) return fail("写入失败：" + os_text(err));
  }
  return fail("写入失败：同名文件过多（" + clash_name(name, 2) + " 至 " + clash_name(name, kMaxClashNumber) + "）");
}

}  // namespace qm::exporting
