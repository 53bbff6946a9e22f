// The release manifest at the updater's endpoint:
// {"version", "notes", "pub_date", "platforms": {"linux-x86_64": {"url", "signature"}}}.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/result.h"

namespace qm::shell {

struct ReleasePackage {
  std::string url;
  std::string signature;  // the minisign signature file's text, or the Base64 of it
};

struct ReleaseManifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::optional<ReleasePackage> package;  // the entry for this platform's target, if any
  nlohmann::json raw;
};

// Fails with a message when the text is not a manifest (not JSON, no text version, a platform entry
// without url or signature).
Result<ReleaseManifest, std::string> parse_release_manifest(std::string_view text, std::string_view target);

}  // namespace qm::shell
