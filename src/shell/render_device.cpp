/*
 * Decides whether GL can only be drawn in software. A LIBGL_ALWAYS_SOFTWARE value other than
 * empty, "0", "false" or "no" forces a yes. Otherwise it is a yes unless the DRI folder holds an
 * entry whose name starts with "renderD". A missing or unreadable folder also counts as
 * software-only.
 */
#include "shell/render_device.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace qm {

bool gl_is_software_only(const std::filesystem::path& dri, const char* always_software) {
  if (always_software != nullptr) {
    const std::string_view v(always_software);
    if (!v.empty() && v != "0" && v != "false" && v != "no") return true;
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return false;
  }
  return true;
}

bool gl_is_software_only() { return gl_is_software_only("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE")); }

}  // namespace qm
