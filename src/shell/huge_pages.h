// Large buffers (a book's bytes, tens of MiB) are backed by huge pages where the kernel allows it:
// with 4 KiB pages every first touch is a fault, and on virtual machines a fault can cost tens of
// microseconds, so filling a fresh 100 MiB buffer took most of a second. Header-only, for the web
// process extension.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace qm {

inline constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// Asks for huge pages for the aligned 2 MiB blocks inside [p, p + n), before the memory is first
// written. Only a hint: nothing changes where the kernel does not take it.
inline void prefer_huge_pages(void* p, std::size_t n) {
#ifdef MADV_HUGEPAGE
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace qm
