/*
 * Tests opening the book index. A fresh file gets the book table, two indexes and one recorded
 * migration, and reopening keeps rows without rerunning it. An empty file is migrated, and a
 * blocked folder or a non-database file fails at the connect step. Migrations are also run
 * directly on a plain DbPool connection to show a failed one is rolled back. The last test covers
 * parsing and building sqlite: addresses.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <set>

#include "commands/books/book_index.h"
#include "commands/commands.h"
#include "temp_dir.h"

using qm::test::TempDir;

namespace {

// Opens the file on a separate connection, so it sees only what was committed. sqlite_% names are
// left out to skip SQLite's internal objects.
std::set<std::string> schema_names(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1, &st, nullptr);
  std::set<std::string> names;
  while (sqlite3_step(st) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return names;
}

// Returns the migration versions recorded in the database, read through a leased connection.
std::vector<std::int64_t> recorded(qm::DbPool& pool) {
  auto lease = pool.acquire();
  return qm::applied_migrations(lease.value().get());
}

}  // namespace

TEST(BookIndex, FreshFolderGetsTheTableIndexesAndOneRecordedMigration) {
  TempDir dir;
  const auto file = dir / "quillmar.sqlite";
  auto pool = qm::open_book_index({file, true});
  ASSERT_TRUE(pool) << pool.error().step << ": " << pool.error().error;
  EXPECT_TRUE(std::filesystem::exists(file));
  // The migrations table, the book table and its two indexes must be the only schema objects.
  EXPECT_EQ(schema_names(file),
            (std::set<std::string>{"_qm_migrations", "book_file_index", "idx_book_file_path", "idx_book_file_sha"}));
  EXPECT_EQ(recorded(*pool.value()), std::vector<std::int64_t>{1});
}

TEST(BookIndex, ReopeningKeepsRowsAndDoesNotRerunTheMigration) {
  TempDir dir;
  const auto file = dir / "quillmar.sqlite";
  const auto book = dir.write("book.txt", "text");
  {
    auto pool = qm::open_book_index({file, true});
    ASSERT_TRUE(pool);
    ASSERT_TRUE(qm::books::import_book_from_path(*pool.value(), "bk1", book));
  }
  auto pool = qm::open_book_index({file, true});
  ASSERT_TRUE(pool);
  EXPECT_EQ(recorded(*pool.value()), std::vector<std::int64_t>{1});
  auto lease = pool.value()->acquire();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(lease.value().get(), "SELECT id, path FROM book_file_index", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "bk1");
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
}

TEST(BookIndex, ExistingEmptyDatabaseIsMigrated) {
  TempDir dir;
  const auto file = dir.write("quillmar.sqlite", "");  // a zero-length file is an empty SQLite database
  auto pool = qm::open_book_index({file, false});
  ASSERT_TRUE(pool);
  EXPECT_TRUE(schema_names(file).count("book_file_index"));
}

TEST(BookIndex, UnusableFolderFailsToConnect) {
  TempDir dir;
  const auto blocker = dir.write("QuillmarData", "a file where the folder should be");
  // A regular file stands where the parent folder should be, so the connection cannot be made even
  // though true is passed.
  auto pool = qm::open_book_index({blocker + "/quillmar.sqlite", true});
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error().step, "sqlite connect failed");
  EXPECT_NE(pool.error().error.find("unable to open database file"), std::string::npos) << pool.error().error;
}

TEST(BookIndex, NotADatabaseFailsAndAFailedMigrationLeavesNoTrace) {
  TempDir dir;
  // 4096 bytes of 'z' are not a valid database, and the error is reported at connect time.
  const auto garbage = dir.write("quillmar.sqlite", std::string(4096, 'z'));
  auto pool = qm::open_book_index({garbage, true});
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error().step, "sqlite connect failed");

  qm::DbPool clean({dir / "other.sqlite"});
  auto lease = clean.acquire();
  sqlite3* db = lease.value().get();
  // Migration 1 is valid. Migration 2 runs a valid CREATE followed by junk. Afterwards only
  // version 1 is recorded, table b does not exist and the connection is back in autocommit, so
  // each migration runs as its own transaction that is rolled back as a whole.
  std::vector<qm::Migration> broken = {{1, "fine", "CREATE TABLE a (x)"}, {2, "bad", "CREATE TABLE b (y); NONSENSE"}};
  auto r = qm::run_migrations(db, broken);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("migration 2 failed"), std::string::npos) << r.error();
  EXPECT_EQ(qm::applied_migrations(db), std::vector<std::int64_t>{1});
  EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM b", nullptr, nullptr, nullptr), SQLITE_ERROR) << "rolled back";
  EXPECT_TRUE(sqlite3_get_autocommit(db));
}

TEST(SqliteUrl, ParsesTheAddressForm) {
  struct Case {
    std::string url;
    std::string path;  // empty: invalid
  } cases[] = {
      {"sqlite:/home/u/.quillmar/quillmar.sqlite", "/home/u/.quillmar/quillmar.sqlite"},
      {"sqlite:///tmp/a b/q.sqlite", "/tmp/a b/q.sqlite"},
      {"sqlite:D:\\QuillmarData\\quillmar.sqlite", "D:\\QuillmarData\\quillmar.sqlite"},
      {"sqlite:", ""},
      {"postgres://x", ""},
      {std::string("sqlite:/tmp/a\0b", 15), ""},
  };
  // The single-slash and triple-slash forms both give an absolute path, and a drive path keeps its
  // backslashes. An empty path, another scheme or an embedded NUL is rejected.
  for (const auto& c : cases) {
    auto r = qm::parse_sqlite_url(c.url);
    EXPECT_EQ(r ? r.value().path : "", c.path) << c.url;
  }
  // Building an address just puts "sqlite:" in front of the path.
  EXPECT_EQ(qm::sqlite_url_for("/h/.quillmar/quillmar.sqlite"), "sqlite:/h/.quillmar/quillmar.sqlite");
}
