// How the web process watches its own memory. WebKit checks the process's footprint on a timer, on the
// page's thread, by reading /proc/self/smaps: with a large book open (a 10M-character book is about 1 GiB)
// one check holds the page for 80–260 ms, as long as thousands of mappings take to list. Above a third of
// its limit it also throws its font and glyph caches away, and every page painted after that draws its
// glyphs again (a resize then stalled 145–223 ms). WebKit's limit is the machine's memory but at most 3 GiB,
// so a book of that size crossed it after a few relayouts on any machine.
#pragma once
#include <cstdint>

namespace qm {

struct WebMemoryPolicy {
  // The web process's memory limit, MiB: its caches are released from a third of it on.
  unsigned limit_mib;
  // Seconds between two checks of the process's footprint.
  double poll_seconds;
};

// The policy for a machine with `ram_bytes` of memory (0: unknown): half of it as the limit, never less than
// WebKit's own (the memory, at most 3 GiB), and a check every two minutes rather than every 30 s.
WebMemoryPolicy web_memory_policy(std::uint64_t ram_bytes);

// This machine's physical memory, bytes; 0 when it cannot be read.
std::uint64_t physical_memory_bytes();

}  // namespace qm
