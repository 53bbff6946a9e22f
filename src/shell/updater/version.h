// Release version comparison: "v0.2.65-beta" is 0.2.65; missing pieces count as 0.
#pragma once
#include <string_view>

namespace qm::shell {

// -1, 0 or 1. A leading "v"/"V" is dropped, the text is cut at the first "-" or "+", and each
// dot-separated piece that is not a number counts as 0.
int compare_versions(std::string_view a, std::string_view b);

}  // namespace qm::shell
