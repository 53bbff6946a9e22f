#include "shell/web_memory.h"

#include <unistd.h>

#include <algorithm>

namespace qm {

namespace {
constexpr std::uint64_t kMiB = 1024 * 1024;
// WebKit's default limit: the machine's memory, at most this much.
constexpr std::uint64_t kWebKitCapMiB = 3 * 1024;
// Used when the machine's memory is unknown: WebKit's cap.
constexpr std::uint64_t kUnknownRamMiB = kWebKitCapMiB;
constexpr double kPollSeconds = 120;
}  // namespace

WebMemoryPolicy web_memory_policy(std::uint64_t ram_bytes) {
  const std::uint64_t ram_mib = ram_bytes ? std::max<std::uint64_t>(1, ram_bytes / kMiB) : kUnknownRamMiB;
  const std::uint64_t webkit_default = std::min(ram_mib, kWebKitCapMiB);
  // the limit is a guint of MiB in WebKit's settings
  const std::uint64_t limit = std::min<std::uint64_t>(std::max(webkit_default, ram_mib / 2), 0xFFFFFFFFu);
  return {static_cast<unsigned>(limit), kPollSeconds};
}

std::uint64_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

}  // namespace qm
