// The book file index's connection pool (managed state, argument `db` of the book commands).
//
// At most `max_connections` SQLite connections, opened on demand. Callers that find none free wait
// in arrival order (a ticket queue) until one is returned or the acquire timeout passes. Idle
// connections are closed after `idle_timeout`, every connection is retired after `max_lifetime`, and
// a pooled connection is tested before it is handed out again. Every connection runs in WAL mode
// with a busy timeout, so concurrent writers wait for each other instead of failing.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/result.h"

struct sqlite3;

namespace qm {

struct DbPoolOptions {
  std::string path;  // the database file, used as given
  bool create_if_missing = true;
  std::size_t max_connections = 8;
  std::chrono::milliseconds acquire_timeout{30'000};
  std::chrono::milliseconds idle_timeout{600'000};
  std::chrono::milliseconds max_lifetime{1'800'000};
  std::chrono::milliseconds busy_timeout{5'000};
  bool test_before_acquire = true;
};

inline constexpr const char* kPoolTimedOut = "pool timed out while waiting for an open connection";

class DbPool {
  struct Conn;

 public:
  // A borrowed connection; goes back to the pool when destroyed.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease();
    sqlite3* get() const;
    // The connection is unusable (for example after a failed rollback): close it instead of reusing it.
    void discard() { broken_ = true; }

   private:
    friend class DbPool;
    Lease(DbPool* pool, std::unique_ptr<Conn> conn);
    DbPool* pool_;
    std::unique_ptr<Conn> conn_;
    bool broken_ = false;
  };

  explicit DbPool(DbPoolOptions options);
  ~DbPool();
  DbPool(const DbPool&) = delete;
  DbPool& operator=(const DbPool&) = delete;

  // A connection, or the driver's error text (also kPoolTimedOut).
  Result<Lease, std::string> acquire();

  // Closes idle connections that passed their idle time or lifetime. The acquire path does the same
  // for the connection it picks; this lets a background timer trim the rest.
  void reap();

  std::size_t open_connections() const;
  std::size_t idle_connections() const;
  std::size_t waiting() const;
  const DbPoolOptions& options() const { return options_; }

  // Opens one connection with this pool's settings (WAL, busy timeout). Used by the pool and by
  // start-up to check that the database can be opened at all.
  static Result<sqlite3*, std::string> connect(const DbPoolOptions& options);

 private:
  void give_back(std::unique_ptr<Conn> conn, bool broken);
  bool expired(const Conn& conn, std::chrono::steady_clock::time_point now) const;
  bool usable(Conn& conn) const;

  const DbPoolOptions options_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Conn>> idle_;  // most recently returned last
  std::deque<std::uint64_t> queue_;          // tickets of waiting callers, oldest first
  std::uint64_t next_ticket_ = 0;
  std::size_t open_ = 0;  // connections handed out, idle, or being opened
};

// Text of the last error on a connection, with SQLite's extended result code.
std::string sqlite_error_text(sqlite3* db);

}  // namespace qm
