/*
 * Classifies a new-window address by three checks in order (blank, under the app origin, then http
 * or https); the first match decides, and anything else is refused.
 */
#include "shell/new_window.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qm::shell {

namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           // Casting to unsigned char keeps bytes above 127 valid arguments for tolower.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The app origin followed by a path, so "quillmar://localhost.evil" is not taken for it.
bool within_origin(std::string_view uri, std::string_view origin) {
  return !origin.empty() && uri.size() > origin.size() && uri.substr(0, origin.size()) == origin &&
         uri[origin.size()] == '/';
}

}  // namespace

bool is_web_address(std::string_view uri) {
  return starts_with_nocase(uri, "http://") || starts_with_nocase(uri, "https://");
}

NewWindowTarget new_window_target(std::string_view uri, std::string_view app_origin) {
  if (uri.empty() || uri == "about:blank") return NewWindowTarget::Popup;
  if (within_origin(uri, app_origin)) return NewWindowTarget::Popup;
  if (is_web_address(uri)) return NewWindowTarget::DefaultBrowser;
  return NewWindowTarget::Refused;
}

}  // namespace qm::shell
