// The four book commands: read a book file (whole or a stretch of it), describe a file, index a file imported by path,
// and forget an indexed book. Files on disk are never changed.
#include <chrono>

#include "commands/books/book_file.h"
#include "commands/books/book_index.h"
#include "commands/commands.h"
#include "lib/unicode_text.h"

namespace qm::books {
namespace {

// 200 × 1024 × 1024 bytes. A file of exactly this size is still accepted, since only larger sizes
// are refused.
inline constexpr std::uint64_t kMaxImportSize = 209'715'200;  // 200 MiB

CommandError path_not_found(const std::string& path) { return {error_code::kPathNotFound, "path not found: " + text::quoted(path)}; }

// Wall-clock Unix milliseconds, stored as the entry's imported_at.
std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

BookFileEntry describe(const std::string& path, const FileFacts& f) {
  // Id stays empty and imported_at 0 until import fills them in. sha256 is none when the file
  // cannot be reopened or now holds fewer bytes than `f.size`.
  return {"", path, f.size, f.mtime_ms, file_fingerprint(path, f.size), 0};
}

}  // namespace

Result<MemoryFile, CommandError> read_book_bytes(const std::string& path, const ByteRange& range) {
  // The stat comes first so a missing path reports kPathNotFound. Any later failure, a folder or
  // fifo included, reports kReadFailed with the system text.
  if (!examine_file(path)) return fail(path_not_found(path));
  auto bytes = read_file_bytes(path, range);
  if (!bytes) return fail(CommandError{error_code::kReadFailed, "read failed for " + text::quoted(path) + ": " + bytes.error()});
  return std::move(bytes.value());
}

Result<nlohmann::ordered_json, CommandError> book_metadata(const std::string& path) {
  auto facts = examine_file(path);
  if (!facts) return fail(path_not_found(path));
  if (facts->kind != FileKind::Regular) return fail(CommandError{error_code::kNotAFile, "not a regular file: " + text::quoted(path)});
  return describe(path, *facts).to_json();
}

Result<nlohmann::ordered_json, CommandError> import_book_from_path(DbPool& db, const std::string& id,
                                                                   const std::string& path) {
  auto facts = examine_file(path);
  if (!facts) return fail(path_not_found(path));
  if (facts->kind != FileKind::Regular) {
    return fail(CommandError{error_code::kNotAFile, "selected path is not a regular file"});
  }
  // Uses the size from examine_file, so an oversized file is refused before describe reads its
  // first megabyte.
  if (facts->size > kMaxImportSize) {
    return fail(CommandError{error_code::kTooLarge, "book size " + std::to_string(facts->size) + " exceeds 200MB"});
  }
  BookFileEntry entry = describe(path, *facts);
  entry.id = id;
  entry.imported_at = now_ms();
  // Re-importing under an existing id replaces that row's fields rather than adding a row.
  if (auto r = upsert_book_file(db, entry); !r) return fail(CommandError{error_code::kDatabase, r.error()});
  return entry.to_json();
}

Result<Unit, CommandError> delete_book_link(DbPool& db, const std::string& book_id) {
  // An unknown id also succeeds. Only the index row is removed; the book file stays on disk.
  if (auto r = delete_book_file(db, book_id); !r) return fail(CommandError{error_code::kDatabase, r.error()});
  return Unit{};
}

}  // namespace qm::books
