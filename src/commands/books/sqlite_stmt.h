// A prepared statement that finalises itself.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// Not copyable: each object owns one sqlite3_stmt and finalises it exactly once.
class Stmt {
 public:
  // On a failed prepare, st_ stays null; callers test ok() before binding or stepping.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  // sqlite3_finalize on a null statement does nothing.
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool ok() const { return st_ != nullptr; }
  bool bind(int i, std::int64_t v) { return sqlite3_bind_int64(st_, i, v) == SQLITE_OK; }
  bool bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so `v` may go away before step. The explicit
    // length keeps embedded NULs.
    return sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool bind(int i, const std::optional<std::string>& v) {
    // An empty optional binds SQL NULL.
    return v ? bind(i, *v) : sqlite3_bind_null(st_, i) == SQLITE_OK;
  }
  int step() { return sqlite3_step(st_); }
  std::int64_t column_int64(int i) const { return sqlite3_column_int64(st_, i); }
  std::string column_text(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    // The byte count is read after the text, as SQLite requires. A NULL column gives an empty
    // string, indistinguishable from ''.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, i))) : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

}  // namespace qm
