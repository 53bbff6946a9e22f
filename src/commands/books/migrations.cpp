/*
 * Applies schema migrations to one SQLite connection. run_migrations first ensures the bookkeeping
 * table exists. It then walks the list in the order given, skips versions already recorded,
 * applies the rest through apply, and stops at the first failure. apply checks the version again
 * inside its write transaction before running the script and recording it.
 */
#include "commands/books/migrations.h"

#include <sqlite3.h>

#include <chrono>

#include "commands/books/db_pool.h"
#include "commands/books/sqlite_stmt.h"

namespace qm {
namespace {

constexpr const char* kBookkeeping =
    "CREATE TABLE IF NOT EXISTS _qm_migrations ("
    " version INTEGER PRIMARY KEY,"
    " description TEXT NOT NULL,"
    " applied_at INTEGER NOT NULL)";

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Result<Unit, std::string> exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite_error_text(db));
  return Unit{};
}

bool is_recorded(sqlite3* db, std::int64_t version) {
  Stmt st(db, "SELECT 1 FROM _qm_migrations WHERE version = ?1");
  // A failed prepare or bind counts as not recorded.
  return st.ok() && st.bind(1, version) && st.step() == SQLITE_ROW;
}

// Runs one migration and its bookkeeping row in one transaction. BEGIN IMMEDIATE takes the write
// lock first, so a second process migrating at the same time waits and then finds it recorded.
Result<Unit, std::string> apply(sqlite3* db, const Migration& m) {
  if (auto r = exec(db, "BEGIN IMMEDIATE"); !r) return r;
  auto body = [&]() -> Result<Unit, std::string> {
    // Checked again under the write lock: another process may have applied this version between
    // the outer check and BEGIN.
    if (is_recorded(db, m.version)) return Unit{};
    // sqlite3_exec runs every statement in the script, so a multi-statement migration such as
    // version 1 runs whole.
    if (auto r = exec(db, m.sql); !r) return r;
    Stmt ins(db, "INSERT INTO _qm_migrations (version, description, applied_at) VALUES (?1, ?2, ?3)");
    if (!ins.ok() || !ins.bind(1, m.version) || !ins.bind(2, m.description) || !ins.bind(3, now_ms()) ||
        ins.step() != SQLITE_DONE) {
      return fail(sqlite_error_text(db));
    }
    return Unit{};
  }();
  if (!body) {
    // The rollback's own result is ignored, and the body's error is returned.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return body;
  }
  // A failed COMMIT is reported like any other step's failure.
  return exec(db, "COMMIT");
}

}  // namespace

Result<Unit, std::string> run_migrations(sqlite3* db, const std::vector<Migration>& migrations) {
  if (auto r = exec(db, kBookkeeping); !r) return r;
  for (const auto& m : migrations) {
    // The outer check avoids opening a write transaction for versions already recorded.
    if (is_recorded(db, m.version)) continue;
    // Later migrations are not attempted. The message reads, for example, "migration 1 failed: "
    // followed by the driver's text.
    if (auto r = apply(db, m); !r) return fail("migration " + std::to_string(m.version) + " failed: " + r.error());
  }
  return Unit{};
}

std::vector<std::int64_t> applied_migrations(sqlite3* db) {
  std::vector<std::int64_t> out;
  Stmt st(db, "SELECT version FROM _qm_migrations ORDER BY version");
  while (st.ok() && st.step() == SQLITE_ROW) out.push_back(st.column_int64(0));
  return out;
}

}  // namespace qm
