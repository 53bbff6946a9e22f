// The desktop updater: looks up the release manifest, downloads this platform's package while
// reporting progress, accepts it only when its minisign signature verifies against the built-in
// key, and installs it by swapping the program's whole folder. The methods block: call them off the
// main thread.
//
// Linux install: the package is a gzip-compressed tar of the program's folder (the program, the web
// process extension in webext/, the OCR script in ocr/, …), members relative to the folder. It is
// downloaded into the cache folder and verified there; then copied beside the program's folder under
// a hidden name and verified again, unpacked into a hidden staging folder beside it, checked to hold
// the program, and swapped with the installed folder in one step (renameat2 RENAME_EXCHANGE). Where
// the file system cannot exchange, the installed folder is renamed aside and the staged one put in
// its place; if that second step fails the old folder is renamed back. The old folder is then
// removed. The running process keeps its old image; the relaunch starts the new one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/result.h"
#include "shell/updater/manifest.h"

namespace qm::shell {

struct UpdaterSettings {
  std::string endpoint;                 // the manifest's address
  std::string pubkey;                   // the release key (minisign key file, or its Base64)
  std::string target;                   // this platform's entry in "platforms"
  std::string current_version;          // the running version
  std::filesystem::path install_path;   // the program file; an update replaces the folder holding it
  std::filesystem::path download_dir;   // where packages are downloaded before verification
  bool allow_loopback_http = false;     // test builds: plain http to 127.0.0.1
};

// The settings this program was built with. Test-hook builds accept overrides from
// QM_TEST_UPDATER_ENDPOINT, QM_TEST_UPDATER_PUBKEY and QM_TEST_UPDATER_INSTALL_PATH.
UpdaterSettings built_in_updater_settings();

// The renames of a folder swap (tests replace them to make a step fail): both return 0 or an errno.
struct FolderRenames {
  std::function<int(const std::filesystem::path&, const std::filesystem::path&)> exchange;  // atomic swap
  std::function<int(const std::filesystem::path&, const std::filesystem::path&)> rename;
};
FolderRenames system_folder_renames();

// Puts the folder `staged` in the place of `installed` (both in one parent folder) and removes the old
// one. On failure `installed` is as it was, `staged` is removed, and the error names the step.
Result<Unit, std::string> swap_in_folder(const std::filesystem::path& staged, const std::filesystem::path& installed,
                                         const FolderRenames& renames = system_folder_renames());

// Progress events: "Started" {contentLength}, "Progress" {chunkLength}, "Finished" {}.
using UpdateEventSink = std::function<void(const std::string& event, const nlohmann::json& data)>;

class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // null when the manifest's version is not newer than the running one; otherwise
  // {rid, currentVersion, version, date, body, rawJson}, rid naming the release for the calls below.
  Result<nlohmann::json, std::string> check();
  // Downloads and verifies the release's package. A package that does not verify is deleted.
  Result<Unit, std::string> download(std::uint64_t rid, const UpdateEventSink& on_event);
  // Installs a package that download() verified.
  Result<Unit, std::string> install(std::uint64_t rid);

  const UpdaterSettings& settings() const { return settings_; }

 private:
  struct Pending {
    ReleaseManifest manifest;
    std::filesystem::path package;  // the verified download, once there is one
  };
  Result<Unit, std::string> allowed_url(const std::string& url) const;

  UpdaterSettings settings_;
  std::mutex mu_;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t next_rid_ = 1;
};

}  // namespace qm::shell
