/*
 * Turns the release manifest's JSON text into a ReleaseManifest, or a message on structural
 * problems. The version must be a non-empty string; notes and pub_date become empty when they are
 * absent or not text. The package comes only from the platforms entry for the given target. A
 * missing platforms object or target entry just leaves the package empty, while a malformed entry
 * is an error. The whole parsed document is kept in raw.
 */
#include "shell/updater/manifest.h"

namespace qm::shell {

namespace {
// A key that is missing or holds a value that is not a string gives an empty string.
std::string text_field(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

Result<ReleaseManifest, std::string> parse_release_manifest(std::string_view text, std::string_view target) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail(std::string("update manifest could not be parsed: not a JSON object"));
  const auto version = j.find("version");
  if (version == j.end() || !version->is_string() || version->get<std::string>().empty()) {
    return fail(std::string("update manifest could not be parsed: no version"));
  }
  ReleaseManifest m;
  m.version = version->get<std::string>();
  m.notes = text_field(j, "notes");
  m.pub_date = text_field(j, "pub_date");
  if (const auto platforms = j.find("platforms"); platforms != j.end()) {
    if (!platforms->is_object()) return fail(std::string("update manifest could not be parsed: platforms is not an object"));
    if (const auto entry = platforms->find(std::string(target)); entry != platforms->end()) {
      if (!entry->is_object()) return fail("update manifest could not be parsed: bad entry for " + std::string(target));
      ReleasePackage p{text_field(*entry, "url"), text_field(*entry, "signature")};
      if (p.url.empty()) return fail("update manifest could not be parsed: no url for " + std::string(target));
      if (p.signature.empty()) return fail("update manifest has no signature for " + std::string(target));
      m.package = std::move(p);
    }
  }
  // j is moved only after every check has passed, so a failure never leaves a partly filled
  // manifest.
  m.raw = std::move(j);
  return m;
}

}  // namespace qm::shell
