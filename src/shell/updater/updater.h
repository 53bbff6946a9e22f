// The desktop updater: looks up the release manifest, downloads this platform's package while
// reporting progress, accepts it only when its minisign signature verifies against the built-in
// key, and installs it by swapping the program file. The methods block: call them off the main thread.
//
// Linux install: the package is the new program file itself. It is downloaded into the cache
// folder and verified there; then copied beside the installed program under a hidden name, verified
// again, and renamed over the installed program in one step. The running process keeps its old
// image; the relaunch starts the new one.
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
  std::filesystem::path install_path;   // the program file an update replaces
  std::filesystem::path download_dir;   // where packages are downloaded before verification
  bool allow_loopback_http = false;     // test builds: plain http to 127.0.0.1
};

// The settings this program was built with. Test-hook builds accept overrides from
// QM_TEST_UPDATER_ENDPOINT, QM_TEST_UPDATER_PUBKEY and QM_TEST_UPDATER_INSTALL_PATH.
UpdaterSettings built_in_updater_settings();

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
