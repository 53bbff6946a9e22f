/*
 * Tests the database connection pool: eight open connections at most, first-come waiting beyond
 * that, a timed-out acquire reported as a command error, concurrent imports and deletes on one
 * index, and the closing of idle connections and of connections given back inside a transaction.
 * Tests pin connections by keeping leases in vectors and free them by destroying the leases. They
 * order waiter threads by polling the pool's waiting counter.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/books/book_index.h"
#include "commands/commands.h"
#include "temp_dir.h"

using namespace std::chrono_literals;
using qm::test::TempDir;

namespace {

// Polls every 5 ms for up to 500 tries (about 2.5 s), then asserts once more, so a condition that
// never holds fails the test instead of hanging it.
void wait_until(const std::function<bool()>& cond) {
  for (int i = 0; i < 500 && !cond(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(cond());
}

}  // namespace

TEST(DbPool, NinthCallerWaitsAndWaitersAreServedInArrivalOrder) {
  TempDir dir;
  qm::DbPool pool({dir / "p.sqlite"});
  std::vector<qm::DbPool::Lease> held;
  // Eight leases fill the pool; the later acquires block only because eight is the cap.
  for (int i = 0; i < 8; ++i) held.push_back(std::move(pool.acquire().value()));
  EXPECT_EQ(pool.open_connections(), 8u);

  std::mutex mu;
  std::vector<int> served;
  auto waiter = [&](int who) {
    auto lease = pool.acquire();
    ASSERT_TRUE(lease);
    std::lock_guard lock(mu);
    served.push_back(who);
  };
  std::thread first(waiter, 1);
  // Each waiter starts only after the previous one is counted as waiting, so arrival order is
  // exactly 1, 2, 3.
  wait_until([&] { return pool.waiting() == 1; });
  std::thread second(waiter, 2);
  wait_until([&] { return pool.waiting() == 2; });
  std::thread third(waiter, 3);
  wait_until([&] { return pool.waiting() == 3; });

  // Freeing one lease wakes waiter 1. Its lease dies when its lambda ends, which passes the
  // connection to waiter 2 and then to 3. The served order therefore shows the handoff is
  // first-in, first-out.
  held.pop_back();  // one connection comes back: the first waiter gets it, then returns it
  first.join();
  second.join();
  third.join();
  EXPECT_EQ(served, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pool.open_connections(), 8u) << "no ninth connection was opened";
}

TEST(DbPool, AcquireTimesOutAndTheCommandReportsADatabaseError) {
  TempDir dir;
  qm::DbPoolOptions tuning;
  tuning.acquire_timeout = 200ms;
  // The second field of the options is true here and in the concurrency test; the 200 ms acquire
  // timeout comes from the tuning.
  auto pool = qm::open_book_index({dir / "q.sqlite", true}, tuning).value();
  std::vector<qm::DbPool::Lease> held;
  for (int i = 0; i < 8; ++i) held.push_back(std::move(pool->acquire().value()));

  const auto book = dir.write("b.txt", "b");
  const auto started = std::chrono::steady_clock::now();
  // With all eight leases held, the import must wait out the full timeout and then fail with code
  // 10100. Waiting falling back to 0 shows the timed-out caller left the queue.
  auto r = qm::books::import_book_from_path(*pool, "bk", book);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, 10100u);
  EXPECT_EQ(r.error().message, qm::kPoolTimedOut);
  EXPECT_EQ(pool->waiting(), 0u);

  held.clear();
  EXPECT_TRUE(qm::books::import_book_from_path(*pool, "bk", book)) << "the pool recovers";
}

TEST(DbPool, ConcurrentImportsAndDeletesNeverFailSpuriously) {
  TempDir dir;
  auto pool = qm::open_book_index({dir / "c.sqlite", true}).value();
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) files.push_back(dir.write("f" + std::to_string(i), std::string(1000 + i, 'a')));

  std::atomic<int> failures{0};
  std::vector<std::thread> tasks;
  // 50 threads do 10 rounds each over four ids. (t + round) % 3 == 0 picks a delete, so about a
  // third of the calls are deletes. Any failed call counts.
  for (int t = 0; t < 50; ++t) {
    tasks.emplace_back([&, t] {
      const std::string id = "bk" + std::to_string(t % 4);
      for (int round = 0; round < 10; ++round) {
        bool ok = (t + round) % 3 == 0 ? bool(qm::books::delete_book_link(*pool, id))
                                        : bool(qm::books::import_book_from_path(*pool, id, files[t % 4]));
        if (!ok) ++failures;
      }
    });
  }
  for (auto& t : tasks) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LE(pool->open_connections(), 8u);

  // A final import of every id leaves exactly one consistent row each.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(qm::books::import_book_from_path(*pool, "bk" + std::to_string(i), files[i]));
  auto lease = pool->acquire();
  sqlite3_stmt* st = nullptr;
  // Ordered by id, the rows are bk0..bk3 with sizes 1000..1003, because files[i] holds 1000 + i
  // bytes.
  sqlite3_prepare_v2(lease.value().get(), "SELECT id, size FROM book_file_index ORDER BY id", -1, &st, nullptr);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 1), 1000 + i);
  }
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
}

TEST(DbPool, IdleAndOldConnectionsAreClosed) {
  TempDir dir;
  qm::DbPoolOptions opts;
  opts.path = dir / "r.sqlite";
  opts.idle_timeout = 50ms;
  qm::DbPool pool(opts);
  { auto a = pool.acquire(), b = pool.acquire(); }
  EXPECT_EQ(pool.idle_connections(), 2u);
  // Right away both are younger than the 50 ms idle timeout and survive. After sleeping 60 ms,
  // reap closes them all.
  pool.reap();
  EXPECT_EQ(pool.idle_connections(), 2u) << "still fresh";
  std::this_thread::sleep_for(60ms);
  pool.reap();
  EXPECT_EQ(pool.open_connections(), 0u);
}

TEST(DbPool, AConnectionLeftInATransactionIsNotReused) {
  TempDir dir;
  qm::DbPool pool({dir / "t.sqlite"});
  {
    auto lease = pool.acquire();
    // BEGIN with no COMMIT; when the lease drops, the pool closes the connection instead of
    // keeping it idle, so none stay open.
    sqlite3_exec(lease.value().get(), "BEGIN", nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(pool.open_connections(), 0u);
}
