// A small migration runner: applies numbered SQL scripts once each, in version order, and records
// them in its own bookkeeping table `_qm_migrations`. Each pending migration runs in one
// transaction together with its bookkeeping row, so a failure leaves the database as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/result.h"

struct sqlite3;

namespace qm {

struct Migration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

// Applies the migrations not yet recorded. Versions recorded in the database but unknown to this
// build (a newer program ran here) are left alone. Fails with the driver's error text.
Result<Unit, std::string> run_migrations(sqlite3* db, const std::vector<Migration>& migrations);

// The versions recorded in the bookkeeping table, ascending (empty when the table is absent).
std::vector<std::int64_t> applied_migrations(sqlite3* db);

}  // namespace qm
