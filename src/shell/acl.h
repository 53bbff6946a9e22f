// The permission check every plugin call passes before it runs: which window, which origin, which
// command. The tables come from the build-time capability (config/capabilities/default.json).
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qm::shell {

inline constexpr std::string_view kAppOrigin = "quillmar://localhost";

class Acl {
 public:
  // capability_json: {"windows": [...], "permissions": {plugin: [command...]}, "fsScope": [...]}.
  // Throws std::runtime_error on a malformed capability (a defective build).
  explicit Acl(std::string_view capability_json, std::string app_origin = std::string(kAppOrigin));

  // The capability this program was built with.
  static const Acl& built_in();

  // full_name is "plugin:<plugin>|<command>". Returns the refusal text, or nothing when granted.
  std::optional<std::string> check(std::string_view window_label, std::string_view origin,
                                   std::string_view full_name) const;

  bool granted(std::string_view full_name) const { return granted_.count(std::string(full_name)) != 0; }
  const std::vector<std::string>& fs_scope_patterns() const { return fs_scope_; }

  static std::string refusal(std::string_view full_name);

 private:
  std::string origin_;
  std::set<std::string, std::less<>> windows_;
  std::set<std::string, std::less<>> granted_;
  std::vector<std::string> fs_scope_;
};

// "quillmar://localhost/index.html?x#y" -> "quillmar://localhost"; empty when the address has none.
std::string origin_of(std::string_view url);

}  // namespace qm::shell
