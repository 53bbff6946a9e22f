// The book file index: "quillmar.sqlite" in the data folder, one row per book file imported by path.
// Only the book commands write it, and nothing reads it back.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/books/db_pool.h"
#include "commands/books/migrations.h"
#include "lib/result.h"

namespace qm {

// One row of `book_file_index`, as the book commands reply it.
struct BookFileEntry {
  std::string id;
  std::string path;
  std::uint64_t size = 0;
  std::int64_t mtime_ms = 0;
  std::optional<std::string> sha256;
  std::int64_t imported_at = 0;

  // {"id","path","size","mtime_ms","sha256","imported_at"} in that order; sha256 may be null.
  nlohmann::ordered_json to_json() const;
};

inline constexpr const char* kBookIndexFile = "quillmar.sqlite";

// The embedded schema of the index (version 1: the table and its two indexes).
const std::vector<Migration>& book_index_migrations();

// Connection settings parsed from a "sqlite:<path>" address.
struct SqliteConnectOptions {
  std::string path;
  bool create_if_missing = false;
};
// Fails when the text is not a "sqlite:" address of a usable path (empty, or with a NUL byte).
Result<SqliteConnectOptions, std::string> parse_sqlite_url(std::string_view url);
std::string sqlite_url_for(const std::filesystem::path& file);

// A fatal start-up failure of the index: the step's message and the driver's error.
struct StartupFailure {
  std::string step;  // "sqlite connect failed" or "sqlite migration failed"
  std::string error;
};

// Opens the pool (one connection is made at once to prove the file can be opened) and applies the
// pending migrations. `tuning` supplies the pool limits; its path and create flag are taken from
// `options`.
Result<std::shared_ptr<DbPool>, StartupFailure> open_book_index(const SqliteConnectOptions& options,
                                                               DbPoolOptions tuning = {});

// Writes the entry under its id, replacing path, size, mtime_ms, sha256 and imported_at of an
// existing row. Fails with the driver's error text.
Result<Unit, std::string> upsert_book_file(DbPool& db, const BookFileEntry& entry);
// Removes the row with this id, if there is one. Fails with the driver's error text.
Result<Unit, std::string> delete_book_file(DbPool& db, const std::string& id);
// Every indexed path, as imported. Fails with the driver's error text.
Result<std::vector<std::string>, std::string> index_paths(DbPool& db);

}  // namespace qm
