/*
 * Turns a page-supplied file name into one usable inside the export folder, and derives the
 * numbered variants used when that name is taken.
 */
#include "commands/export/export_names.h"

#include <string_view>

#include "lib/unicode_text.h"

namespace qm::exporting {

std::string sanitize_file_name(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
  }
  return out;
}

std::string clean_export_name(const std::string& name) {
  std::string sanitized = sanitize_file_name(name);
  std::string_view s = text::trim_unicode_space(sanitized);
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  // E.g. "  ..  " trims to "..", loses both dots and becomes the default name; ".notes." becomes
  // "notes".
  return s.empty() ? std::string(kDefaultExportName) : std::string(s);
}

std::string clash_name(const std::string& cleaned, int n) {
  // Splits at the last dot: "r.tar.gz" with n=3 gives "r.tar (3).gz", and a name with no dot gives
  // "r (3)".
  auto dot = cleaned.rfind('.');
  std::string stem = dot == std::string::npos ? cleaned : cleaned.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : cleaned.substr(dot);
  return stem + " (" + std::to_string(n) + ")" + ext;
}

}  // namespace qm::exporting
