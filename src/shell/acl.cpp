/*
 * Builds permission tables from a capability JSON and answers, for each plugin call, whether its
 * window label, page origin and full command name all pass. The refusal text is the same whichever
 * test fails. origin_of reduces a page address to the scheme-plus-authority form that check
 * compares against the stored origin.
 */
#include "shell/acl.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "plugin_config.h"

namespace qm::shell {

// Each grant is stored as "plugin:<plugin>|<command>", so {"fs": ["read"]} grants
// "plugin:fs|read", the exact form check looks up. Missing "windows" or "permissions" makes at()
// throw before the empty-window test runs.
Acl::Acl(std::string_view capability_json, std::string app_origin) : origin_(std::move(app_origin)) {
  const auto cap = nlohmann::json::parse(capability_json);
  for (const auto& w : cap.at("windows")) windows_.insert(w.get<std::string>());
  for (const auto& [plugin, commands] : cap.at("permissions").items()) {
    for (const auto& c : commands) granted_.insert("plugin:" + plugin + "|" + c.get<std::string>());
  }
  if (cap.contains("fsScope")) fs_scope_ = cap.at("fsScope").get<std::vector<std::string>>();
  if (windows_.empty()) throw std::runtime_error("capability grants no window");
}

// A function-local static: the built-in capability is parsed once, on the first call, and a throw
// there reaches that first caller.
const Acl& Acl::built_in() {
  static const Acl acl(build::kCapabilityJson);
  return acl;
}

std::string Acl::refusal(std::string_view full_name) {
  return "Command " + std::string(full_name) + " not allowed by ACL";
}

std::optional<std::string> Acl::check(std::string_view window_label, std::string_view origin,
                                      std::string_view full_name) const {
  // A call from another window or from a page not served by the application is refused as a whole:
  // no remote origin is granted anything.
  if (windows_.count(window_label) == 0 || origin != origin_) return refusal(full_name);
  if (granted_.count(full_name) == 0) return refusal(full_name);
  return std::nullopt;
}

std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  // "://x" has no scheme, so it yields empty, like an address without "://".
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const auto authority_start = scheme_end + 3;
  const auto authority_end = url.find_first_of("/?#", authority_start);
  const auto authority = url.substr(authority_start, authority_end == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : authority_end - authority_start);
  if (authority.find('@') != std::string_view::npos) return {};  // credentials: never ours
  return std::string(url.substr(0, authority_start)) + std::string(authority);
}

}  // namespace qm::shell
