/*
 * Runs the update cycle behind Updater. check() fetches and parses the release manifest and, when
 * its version is newer, records it in pending_ under a fresh rid. download() fetches that
 * release's package into the download folder and keeps it only if its minisign signature verifies.
 * install() copies the package beside the program's folder, verifies the copy, unpacks it into a
 * hidden staging folder and swaps that folder in. For one rid the calls must come in that order,
 * and mu_ guards pending_ and next_rid_ only around map access, never during network or disk work.
 */
#include "shell/updater/updater.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "commands/ocr/child_process.h"

#include "build_info.h"
#include "plugin_config.h"
#include "shell/app_paths.h"
#include "shell/updater/http_client.h"
#include "shell/updater/minisign.h"
#include "shell/updater/version.h"

namespace qm::shell {
namespace fs = std::filesystem;

namespace {

// Upper bound on the manifest body passed to http_get_text: 1 << 20 = 1048576 bytes.
constexpr std::size_t kMaxManifestBytes = 1 << 20;

std::string with_prefix(const char* prefix, const std::string& message) { return std::string(prefix) + message; }

// Copies `from` into a new hidden file beside `to`, executable and flushed; returns its path.
Result<fs::path, std::string> stage_beside(const fs::path& from, const fs::path& to) {
  // The hidden name sits in the destination's own parent folder, e.g. "/opt/.app.update-XXXXXX"
  // for "/opt/app", so later renames stay on one file system; mkstemp rewrites the trailing XXXXXX
  // in place, which is why tmpl is a mutable string.
  std::string tmpl = (to.parent_path() / ("." + to.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail("cannot write beside " + to.string() + ": " + std::strerror(errno));
  std::ifstream in(from, std::ios::binary);
  std::vector<char> buf(1 << 16);
  bool ok = static_cast<bool>(in);
  // write may take fewer bytes than asked, so each chunk is written until off reaches gcount();
  // EINTR retries the same call, and any other failure or a zero-byte write clears ok and ends
  // both loops.
  while (ok && in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    for (std::streamsize off = 0; ok && off < in.gcount();) {
      const ssize_t n = ::write(fd, buf.data() + off, static_cast<size_t>(in.gcount() - off));
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      off += n;
    }
  }
  // Read errors show up as in.bad(); fchmod and fsync run only while ok still holds, and the &&
  // chain stops at the first failing step.
  ok = ok && !in.bad() && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  // errno is saved before close(), which could overwrite it, so the message reports the step that
  // actually failed.
  const int err = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(tmpl.c_str());
    return fail("cannot stage the update: " + std::string(std::strerror(err)));
  }
  return fs::path(tmpl);
}

// Unpacks the verified package into a new hidden folder beside `folder`; returns the new folder.
Result<fs::path, std::string> unpack_beside(const fs::path& package, const fs::path& folder) {
  // Same hidden-name scheme as stage_beside; mkdtemp creates the folder with mode 0700, so it is
  // widened to 0755 next, the mode the folder keeps once it is swapped into place.
  std::string tmpl = (folder.parent_path() / ("." + folder.filename().string() + ".update-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    return fail("cannot stage beside " + folder.string() + ": " + std::strerror(errno));
  }
  const fs::path staged(tmpl);
  ::chmod(staged.c_str(), 0755);
  proc::SpawnOptions options;
  options.search_path = true;
  options.capture_stderr = true;
  // tar is found through PATH and given five minutes; --no-same-owner makes the extracted files
  // belong to the running user rather than to the owners recorded in the archive.
  auto run = proc::run_collect({"tar", "-xzf", package.string(), "-C", staged.string(), "--no-same-owner"}, options,
                               std::chrono::minutes(5));
  std::error_code ec;
  // A spawn failure, a timeout, death by a signal or a nonzero exit all count as failure; only the
  // first 400 bytes of tar's stderr go into the message, and the partly filled staging folder is
  // removed.
  if (!run || run.value().timed_out || run.value().status.signaled || run.value().status.code != 0) {
    const std::string why = !run ? run.error() : run.value().err.substr(0, 400);
    fs::remove_all(staged, ec);
    return fail("cannot unpack the update: " + why);
  }
  return staged;
}

}  // namespace

FolderRenames system_folder_renames() {
  return {[](const fs::path& a, const fs::path& b) {
            // Each lambda returns 0 or the errno of the failed call, which is the contract
            // swap_in_folder tests against.
            return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
          },
          [](const fs::path& a, const fs::path& b) { return ::rename(a.c_str(), b.c_str()) == 0 ? 0 : errno; }};
}

Result<Unit, std::string> swap_in_folder(const fs::path& staged, const fs::path& installed, const FolderRenames& renames) {
  std::error_code ec;
  int err = renames.exchange(staged, installed);
  if (err == 0) {
    // After a successful exchange, staged names the previous installed folder, so removing it
    // discards the old version.
    fs::remove_all(staged, ec);  // now the old folder
    return Unit{};
  }
  // Only these errors mean the kernel or file system cannot exchange; any other error aborts with
  // installed untouched.
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
    fs::remove_all(staged, ec);
    return fail("cannot replace " + installed.string() + ": " + std::strerror(err));
  }
  // No atomic exchange on this file system: aside, in, and back on failure.
  const fs::path aside = staged.string() + ".old";
  if ((err = renames.rename(installed, aside)) != 0) {
    fs::remove_all(staged, ec);
    return fail("cannot move " + installed.string() + " aside: " + std::strerror(err));
  }
  if ((err = renames.rename(staged, installed)) != 0) {
    // If the staged folder cannot take the installed name, aside is renamed back; should that fail
    // as well, the message gives aside's path so the old folder can still be found.
    const int back = renames.rename(aside, installed);
    fs::remove_all(staged, ec);
    if (back != 0) {
      return fail("cannot replace " + installed.string() + ": " + std::strerror(err) + "; the old folder is at " +
                  aside.string() + " (" + std::strerror(back) + ")");
    }
    return fail("cannot replace " + installed.string() + ": " + std::strerror(err) + " (the old folder is back)");
  }
  // The old folder is deleted only once the new one is in place; a failure here is ignored through
  // ec.
  fs::remove_all(aside, ec);
  return Unit{};
}

UpdaterSettings built_in_updater_settings() {
  UpdaterSettings s;
  s.endpoint = build::kUpdaterEndpoint;
  s.pubkey = build::kUpdaterPubkey;
  s.target = build::kUpdaterTarget;
  s.current_version = build::kVersion;
  s.install_path = executable_path();
  s.download_dir = app_cache_dir() / "updates";
#ifdef QM_TEST_HOOKS
  if (const char* v = std::getenv("QM_TEST_UPDATER_ENDPOINT")) s.endpoint = v;
  if (const char* v = std::getenv("QM_TEST_UPDATER_PUBKEY")) s.pubkey = v;
  if (const char* v = std::getenv("QM_TEST_UPDATER_INSTALL_PATH")) s.install_path = v;
  // Test-hook builds also accept plain http to loopback, so a local server can serve manifests and
  // packages.
  s.allow_loopback_http = true;
#endif
  return s;
}

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

Result<Unit, std::string> Updater::allowed_url(const std::string& url) const {
  if (url.rfind("https://", 0) == 0) return Unit{};
  if (settings_.allow_loopback_http && url.rfind("http://127.0.0.1:", 0) == 0) return Unit{};
  return fail("refusing a non-HTTPS update address: " + url);
}

Result<nlohmann::json, std::string> Updater::check() {
  if (auto ok = allowed_url(settings_.endpoint); !ok) return fail(ok.error());
  auto body = http_get_text(settings_.endpoint, kMaxManifestBytes);
  if (!body) return fail(with_prefix("update check failed: ", body.error()));
  auto manifest = parse_release_manifest(body.value(), settings_.target);
  if (!manifest) return fail(manifest.error());
  auto& m = manifest.value();
  // <= 0 covers both equal and older manifests and yields null. The package check comes after it,
  // so an up-to-date manifest without a package for this target is not an error.
  if (compare_versions(m.version, settings_.current_version) <= 0) return nlohmann::json(nullptr);
  if (!m.package) return fail("the update manifest has no package for " + settings_.target);
  nlohmann::json release = {{"currentVersion", settings_.current_version},
                            {"version", m.version},
                            {"date", m.pub_date.empty() ? nlohmann::json() : nlohmann::json(m.pub_date)},
                            {"body", m.notes},
                            {"rawJson", m.raw}};
  // Each successful check adds a new entry, so repeated checks of the same release give distinct
  // rids.
  std::lock_guard lock(mu_);
  const std::uint64_t rid = next_rid_++;
  release["rid"] = rid;
  pending_[rid] = Pending{std::move(m), {}};
  return release;
}

Result<Unit, std::string> Updater::download(std::uint64_t rid, const UpdateEventSink& on_event) {
  ReleaseManifest m;
  {
    std::lock_guard lock(mu_);
    const auto it = pending_.find(rid);
    if (it == pending_.end()) return fail(std::string("no such update; check again"));
    // The manifest is copied out so that the download runs without holding mu_.
    m = it->second.manifest;
  }
  // Key and signature are parsed before any network work, so an unreadable signature fails before
  // anything is fetched.
  const auto key = minisign::parse_public_key(settings_.pubkey);
  if (!key) return fail(with_prefix("updater public key: ", key.error()));
  const auto sig = minisign::parse_signature(m.package->signature);
  if (!sig) return fail(sig.error());
  if (auto ok = allowed_url(m.package->url); !ok) return fail(ok.error());

  std::error_code ec;
  fs::create_directories(settings_.download_dir, ec);
  // One file per rid, so two rids never share a file, and downloading the same rid again truncates
  // the earlier file.
  const fs::path file = settings_.download_dir / ("package-" + std::to_string(rid) + ".part");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + file.string());
    auto got = http_download(
        m.package->url,
        [&](std::optional<std::uint64_t> len) {
          on_event("Started", {{"contentLength", len ? nlohmann::json(*len) : nlohmann::json()}});
        },
        [&](const char* p, std::size_t n) {
          out.write(p, static_cast<std::streamsize>(n));
          on_event("Progress", {{"chunkLength", n}});
          return static_cast<bool>(out);
        });
    out.close();
    // got carries network errors, while !out catches a failed write or close even after a
    // successful transfer; the message is chosen to match.
    if (!got || !out) {
      fs::remove(file, ec);
      return fail(with_prefix("download failed: ", got ? "cannot write " + file.string() : got.error()));
    }
  }
  on_event("Finished", nlohmann::json::object());
  // Verified after closing, against the bytes on disk; a package that fails is deleted, and no
  // path is recorded for it.
  if (auto v = minisign::verify_file(key.value(), sig.value(), file); !v) {
    fs::remove(file, ec);
    return fail(v.error());
  }
  std::lock_guard lock(mu_);
  // Recording the path is what lets install() accept this rid.
  pending_[rid].package = file;
  return Unit{};
}

Result<Unit, std::string> Updater::install(std::uint64_t rid) {
  fs::path package;
  ReleaseManifest m;
  {
    std::lock_guard lock(mu_);
    const auto it = pending_.find(rid);
    // An empty package path means download() has not yet succeeded for this rid.
    if (it == pending_.end() || it->second.package.empty()) return fail(std::string("the update has not been downloaded"));
    package = it->second.package;
    m = it->second.manifest;
  }
  const auto key = minisign::parse_public_key(settings_.pubkey);
  // Parsed again because pending_ keeps only the manifest, not the parsed key or signature.
  const auto sig = minisign::parse_signature(m.package->signature);
  if (!key || !sig) return fail(std::string("the update's signature cannot be read"));
  if (settings_.install_path.empty()) return fail(std::string("the installed program was not found"));

  // The program's parent folder is what gets replaced, so every file beside the program comes from
  // the package.
  const fs::path folder = settings_.install_path.parent_path();
  auto copy = stage_beside(package, folder);
  if (!copy) return fail(copy.error());
  std::error_code ec;
  // The copy beside the folder is what gets unpacked: check that one, not the download.
  if (auto v = minisign::verify_file(key.value(), sig.value(), copy.value()); !v) {
    fs::remove(copy.value(), ec);
    return fail(v.error());
  }
  auto staged = unpack_beside(copy.value(), folder);
  // The copy is removed whether or not unpacking worked; from here only the staged folder matters.
  fs::remove(copy.value(), ec);
  if (!staged) return fail(staged.error());
  const fs::path program = staged.value() / settings_.install_path.filename();
  struct stat st {};
  // The package must hold the program under the installed file's name, as a regular file with the
  // owner-execute bit; otherwise the staging folder is deleted and nothing is swapped.
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0) {
    fs::remove_all(staged.value(), ec);
    return fail("the update package holds no program " + settings_.install_path.filename().string());
  }
  // On failure swap_in_folder has already removed the staging folder, while the downloaded package
  // and the pending entry remain, so install can be tried again.
  if (auto swapped = swap_in_folder(staged.value(), folder); !swapped) return fail(swapped.error());
  fs::remove(package, ec);
  std::lock_guard lock(mu_);
  // The rid is used up: a later download or install with it fails with "no such update" or "not
  // been downloaded".
  pending_.erase(rid);
  return Unit{};
}

}  // namespace qm::shell
