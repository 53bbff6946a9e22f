/*
 * Compares release versions numerically: pieces() turns each string into a list of numbers, and
 * compare_versions walks both lists in step.
 */
#include "shell/updater/version.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace qm::shell {

namespace {

// Example: " v0.2.65-beta " is trimmed, loses its "v", is cut at "-", and gives {0, 2, 65}; an
// empty string gives {0}.
std::vector<std::uint64_t> pieces(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  if (!v.empty() && (v.front() == 'v' || v.front() == 'V')) v.remove_prefix(1);
  v = v.substr(0, v.find_first_of("-+"));
  std::vector<std::uint64_t> out;
  for (;;) {
    const auto dot = v.find('.');
    const auto piece = v.substr(0, dot);
    // Leading digits, as the page reads them ("65rc" is 65; "x" is 0).
    std::uint64_t n = 0;
    // At most 18 digits are read per piece, so n stays below 10^18 and cannot overflow uint64; any
    // further digits are dropped.
    for (size_t i = 0; i < piece.size() && i < 18 && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
      n = n * 10 + static_cast<std::uint64_t>(piece[i] - '0');
    }
    out.push_back(n);
    if (dot == std::string_view::npos) break;
    v.remove_prefix(dot + 1);
  }
  return out;
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  const auto pa = pieces(a), pb = pieces(b);
  const size_t n = std::max({pa.size(), pb.size(), size_t{3}});
  for (size_t i = 0; i < n; ++i) {
    const std::uint64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

}  // namespace qm::shell
