/*
 * Checks start-up against a temporary HOME. setup_app must create the SQLite file in the data
 * folder, and a book indexed in one ManagedState must still be listed after a second setup_app on
 * a fresh state. Only migration 1 may be recorded. A death test shows that a file standing where
 * the data folder belongs makes start-up exit with code 101 and a message naming that folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "commands/books/book_index.h"
#include "commands/commands.h"
#include "lib/data_dir.h"
#include "lib/setup.h"
#include "temp_dir.h"

using qm::test::ScopedEnv;
using qm::test::TempDir;

TEST(Setup, CreatesTheDataFolderAndKeepsIndexedBooksAcrossStarts) {
  TempDir home;
  // Redirecting HOME places the data folder inside the temporary folder; the death test's message
  // shows it as HOME/.quillmar.
  ScopedEnv env("HOME", home.path().string());
  const auto book = home.write("book.epub", "epub bytes");
  {
    // The inner scope ends the first state before the second start, so the index row must be read
    // back from the database file.
    qm::ManagedState state;
    qm::setup_app(state, qm::make_host_runtime(), {});
    EXPECT_TRUE(std::filesystem::is_regular_file(qm::data_dir() / "quillmar.sqlite"));
    ASSERT_TRUE(qm::books::import_book_from_path(*state.get<qm::DbPool>(), "bk1", book));
  }
  qm::ManagedState again;
  qm::setup_app(again, qm::make_host_runtime(), {});
  auto lease = again.get<qm::DbPool>()->acquire();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(lease.value().get(), "SELECT id FROM book_file_index", -1, &st, nullptr);
  // The first row of the index must carry the id given at import.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "bk1");
  sqlite3_finalize(st);
  // Starting again on an existing database applies no further migration: the recorded list holds
  // version 1 alone.
  EXPECT_EQ(qm::applied_migrations(lease.value().get()), std::vector<std::int64_t>{1});
}

TEST(SetupDeathTest, AnUnusableDataFolderEndsStartUp) {
  // The threadsafe style re-runs the test binary for the child instead of only forking, which
  // avoids forking a process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir home;
  // A regular file named .quillmar takes the place where the data folder would be created.
  home.write(".quillmar", "a file where the data folder belongs");
  // HOME is changed inside the death statement, so only the child process sees the new value; the
  // regex requires the sqlite error first, then the folder path and the reason.
  EXPECT_EXIT(
      {
        ::setenv("HOME", home.path().c_str(), 1);
        qm::ManagedState state;
        qm::setup_app(state, qm::make_host_runtime(), {});
      },
      testing::ExitedWithCode(101),
      "^sqlite connect failed: unable to open database file.* \\(data folder .*/\\.quillmar: it is not a folder "
      "\\(a file is in the way\\)\\)");
}
