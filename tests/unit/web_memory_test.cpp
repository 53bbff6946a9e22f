// The web process's memory limit and footprint checks, from the machine's memory.
#include <gtest/gtest.h>

#include "shell/web_memory.h"

TEST(WebMemory, HalfTheMachinesMemoryNeverBelowWebKitsOwnLimit) {
  constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
  struct Case {
    std::uint64_t ram;
    unsigned limit_mib;
  };
  for (const auto& c : std::initializer_list<Case>{
           {24 * GiB, 12 * 1024},  // a 10M-character book's ~1 GiB stays below a third of it
           {8 * GiB, 4 * 1024},
           {4 * GiB, 3 * 1024},    // WebKit's own: the memory, at most 3 GiB
           {2 * GiB, 2 * 1024},    // a small machine keeps WebKit's limit, its memory
           {0, 3 * 1024},          // unknown memory: WebKit's cap
       }) {
    const auto p = qm::web_memory_policy(c.ram);
    EXPECT_EQ(p.limit_mib, c.limit_mib) << c.ram;
    EXPECT_EQ(p.poll_seconds, 120) << c.ram;
  }
  EXPECT_EQ(qm::web_memory_policy(1ull << 62).limit_mib, 0xFFFFFFFFu);  // capped to what WebKit's setting holds
  EXPECT_GT(qm::physical_memory_bytes(), 0u);
}
