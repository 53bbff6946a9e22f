// What the book commands learn about a file on disk: its kind, size, modification time and the
// quick fingerprint. Links are followed; paths are used exactly as given.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/memory_file.h"
#include "lib/result.h"

namespace qm {

inline constexpr std::uint64_t kFingerprintSpan = 1'048'576;  // the fingerprint reads at most 1 MiB

enum class FileKind { Regular, Directory, Other };

struct FileFacts {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  std::int64_t mtime_ms = 0;
};

// The file's facts, or none when the path cannot be examined (missing, dangling link, no access,
// or a path with a NUL byte, which the system could only read cut short).
std::optional<FileFacts> examine_file(const std::string& path);

// Unix milliseconds of a modification time: whole seconds × 1000 + nanoseconds ÷ 1,000,000,
// truncated; a time before 1970 gives 0.
std::int64_t mtime_ms_from(const struct timespec& t);

// SHA-256 over the first min(size, 1 MiB) bytes of the file followed by `size` as 8 little-endian
// bytes, as 64 lower-case hex digits. None when the file cannot be opened or holds fewer bytes now.
std::optional<std::string> file_fingerprint(const std::string& path, std::uint64_t size);

// The file opened read-only, with `range` of it as it is now (the whole file by default; read later by
// whoever collects it: see MemoryFile), or the system's error text (a folder fails with "Is a directory").
// Files that are neither regular files nor folders (fifos, devices) are refused rather than read forever.
Result<MemoryFile, std::string> read_file_bytes(const std::string& path, ByteRange range = {});

}  // namespace qm
