/*
 * Keeps book file entries in SQLite. It defines the table's single migration, parses "sqlite:"
 * addresses into connection options, opens and migrates the pool, and runs the write, delete and
 * list queries. Each query borrows a lease from the DbPool, runs one prepared Stmt, and turns a
 * SQLite failure into the connection's error text. The lease returns to the pool when the function
 * ends. open_book_index creates the table, so it has to succeed before the queries can find it.
 */
#include "commands/books/book_index.h"

#include <sqlite3.h>

#include "commands/books/sqlite_stmt.h"

namespace qm {

nlohmann::ordered_json BookFileEntry::to_json() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["path"] = path;
  j["size"] = size;
  j["mtime_ms"] = mtime_ms;
  // A missing fingerprint is written as JSON null, not as an empty string.
  j["sha256"] = sha256 ? nlohmann::ordered_json(*sha256) : nlohmann::ordered_json(nullptr);
  j["imported_at"] = imported_at;
  return j;
}

const std::vector<Migration>& book_index_migrations() {
  // Function-local static: built once on the first call and shared by every caller after that.
  static const std::vector<Migration> migrations = {
      {1, "book file index",
       "CREATE TABLE IF NOT EXISTS book_file_index ("
       " id TEXT PRIMARY KEY,"
       " path TEXT NOT NULL,"
       " size INTEGER NOT NULL,"
       " mtime_ms INTEGER NOT NULL,"
       " sha256 TEXT,"
       " imported_at INTEGER NOT NULL);"
       "CREATE INDEX IF NOT EXISTS idx_book_file_path ON book_file_index (path);"
       "CREATE INDEX IF NOT EXISTS idx_book_file_sha ON book_file_index (sha256);"},
  };
  return migrations;
}

Result<SqliteConnectOptions, std::string> parse_sqlite_url(std::string_view url) {
  constexpr std::string_view kScheme = "sqlite:";
  // substr clamps to the text's length, so a text shorter than the scheme simply mismatches.
  if (url.substr(0, kScheme.size()) != kScheme) return fail(std::string("not a sqlite: address"));
  std::string_view path = url.substr(kScheme.size());
  if (path.substr(0, 2) == "//") path.remove_prefix(2);
  if (path.empty()) return fail(std::string("the address names no file"));
  if (path.find('\0') != std::string_view::npos) return fail(std::string("the path contains a NUL byte"));
  // A parsed address never asks for the file to be created. open_book_index copies this flag over
  // the pool's default of true.
  return SqliteConnectOptions{std::string(path), false};
}

std::string sqlite_url_for(const std::filesystem::path& file) { return "sqlite:" + file.string(); }

Result<std::shared_ptr<DbPool>, StartupFailure> open_book_index(const SqliteConnectOptions& options,
                                                               DbPoolOptions tuning) {
  tuning.path = options.path;
  tuning.create_if_missing = options.create_if_missing;
  auto pool = std::make_shared<DbPool>(tuning);
  // This first acquire opens a real connection, so an unopenable file fails here. The lease goes
  // back to the idle list when the function returns.
  auto lease = pool->acquire();
  if (!lease) return fail(StartupFailure{"sqlite connect failed", lease.error()});
  if (auto r = run_migrations(lease.value().get(), book_index_migrations()); !r) {
    return fail(StartupFailure{"sqlite migration failed", r.error()});
  }
  return pool;
}

Result<Unit, std::string> upsert_book_file(DbPool& db, const BookFileEntry& e) {
  auto lease = db.acquire();
  if (!lease) return fail(lease.error());
  sqlite3* conn = lease.value().get();
  Stmt st(conn,
          "INSERT INTO book_file_index (id, path, size, mtime_ms, sha256, imported_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
          " ON CONFLICT(id) DO UPDATE SET path = excluded.path, size = excluded.size,"
          " mtime_ms = excluded.mtime_ms, sha256 = excluded.sha256, imported_at = excluded.imported_at");
  // The first failing prepare, bind or step stops the chain, and the error is read from the
  // connection. The size is cast because SQLite integers are signed 64-bit.
  if (!st.ok() || !st.bind(1, e.id) || !st.bind(2, e.path) || !st.bind(3, static_cast<std::int64_t>(e.size)) ||
      !st.bind(4, e.mtime_ms) || !st.bind(5, e.sha256) || !st.bind(6, e.imported_at) || st.step() != SQLITE_DONE) {
    return fail(sqlite_error_text(conn));
  }
  return Unit{};
}

Result<Unit, std::string> delete_book_file(DbPool& db, const std::string& id) {
  auto lease = db.acquire();
  if (!lease) return fail(lease.error());
  sqlite3* conn = lease.value().get();
  Stmt st(conn, "DELETE FROM book_file_index WHERE id = ?1");
  // No matching row still ends in SQLITE_DONE, so deleting a missing id succeeds.
  if (!st.ok() || !st.bind(1, id) || st.step() != SQLITE_DONE) return fail(sqlite_error_text(conn));
  return Unit{};
}

Result<std::vector<std::string>, std::string> index_paths(DbPool& db) {
  auto lease = db.acquire();
  if (!lease) return fail(lease.error());
  sqlite3* conn = lease.value().get();
  // DISTINCT collapses a path imported under several ids into one entry.
  Stmt st(conn, "SELECT DISTINCT path FROM book_file_index");
  if (!st.ok()) return fail(sqlite_error_text(conn));
  std::vector<std::string> out;
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) out.push_back(st.column_text(0));
  // Any code other than SQLITE_DONE after the rows means the scan broke off, and the rows gathered
  // so far are dropped.
  if (rc != SQLITE_DONE) return fail(sqlite_error_text(conn));
  return out;
}

}  // namespace qm
