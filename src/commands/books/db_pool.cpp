/*
 * Implements the connection pool. One mutex guards the idle list, the FIFO ticket queue and the
 * open count, and the condition variable wakes waiters whenever any of them changes. acquire waits
 * for its turn, then takes the newest idle connection or reserves a slot. The slow work of
 * testing, closing and opening happens after the lock is released. A Lease hands its connection to
 * give_back when destroyed, which parks it or closes it and frees its slot. reap trims expired
 * idle connections from outside.
 */
#include "commands/books/db_pool.h"

#include <sqlite3.h>

#include <algorithm>

namespace qm {

using Clock = std::chrono::steady_clock;

struct DbPool::Conn {
  sqlite3* db = nullptr;
  // opened_at drives max_lifetime; last_used drives idle_timeout.
  Clock::time_point opened_at;
  Clock::time_point last_used;
  ~Conn() {
    // Destroying or resetting a Conn closes its SQLite handle.
    if (db != nullptr) sqlite3_close_v2(db);
  }
};

std::string sqlite_error_text(sqlite3* db) {
  // sqlite3_open_v2 leaves the handle null only when it could not allocate one, hence this text.
  if (db == nullptr) return "out of memory";
  return std::string(sqlite3_errmsg(db)) + " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

Result<sqlite3*, std::string> DbPool::connect(const DbPoolOptions& options) {
  if (options.path.empty() || options.path.find('\0') != std::string::npos) {
    return fail(std::string("unable to open database file: unusable path"));
  }
  sqlite3* db = nullptr;
  // NOMUTEX relies on each handle being used by one lease at a time. EXRESCODE makes results carry
  // extended codes.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (options.create_if_missing) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(options.path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string err = sqlite_error_text(db);
    // sqlite3_open_v2 may hand back a handle even on failure, so it is closed here.
    sqlite3_close_v2(db);
    return fail(err);
  }
  sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  // WAL lets readers run beside a writer; the busy timeout makes writers queue instead of failing.
  // The pragma also forces SQLite to really open (or create) the file now.
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    std::string err = sqlite_error_text(db);
    sqlite3_close_v2(db);
    return fail(err);
  }
  return db;
}

DbPool::Lease::Lease(DbPool* pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
DbPool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), conn_(std::move(other.conn_)), broken_(other.broken_) {}
DbPool::Lease::~Lease() {
  // A moved-from lease holds no connection and gives nothing back.
  if (conn_) pool_->give_back(std::move(conn_), broken_);
}
sqlite3* DbPool::Lease::get() const { return conn_->db; }

DbPool::DbPool(DbPoolOptions options) : options_(std::move(options)) {}

DbPool::~DbPool() {
  std::lock_guard lock(mu_);
  idle_.clear();
}

bool DbPool::expired(const Conn& conn, Clock::time_point now) const {
  // Either limit expires a connection. With the default 1,800,000 ms lifetime, a connection opened
  // 31 minutes ago is expired even if it was used a second ago.
  return now - conn.opened_at >= options_.max_lifetime || now - conn.last_used >= options_.idle_timeout;
}

bool DbPool::usable(Conn& conn) const {
  // When testing is off, the "SELECT 1" round-trip is skipped.
  if (!options_.test_before_acquire) return true;
  return sqlite3_exec(conn.db, "SELECT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
}

Result<DbPool::Lease, std::string> DbPool::acquire() {
  std::unique_lock lock(mu_);
  // Tickets rise by one per call, so the queue order is the arrival order.
  const std::uint64_t ticket = next_ticket_++;
  queue_.push_back(ticket);
  const auto deadline = Clock::now() + options_.acquire_timeout;
  auto my_turn = [&] {
    // A caller proceeds only at the head of the queue and when an idle connection exists or a slot
    // is free.
    return queue_.front() == ticket && (!idle_.empty() || open_ < options_.max_connections);
  };
  while (!my_turn()) {
    // Spurious wakeups just loop. After the deadline, the condition is checked once more before
    // giving up.
    if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && !my_turn()) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
      cv_.notify_all();  // the caller behind us may be able to go now
      return fail(std::string(kPoolTimedOut));
    }
  }
  // Leaving the head lets the next ticket become eligible, and notify_all below wakes it.
  queue_.pop_front();
  std::unique_ptr<Conn> conn;
  if (!idle_.empty()) {
    // The back holds the most recently returned connection, the least likely to have passed its
    // idle time.
    conn = std::move(idle_.back());
    idle_.pop_back();
  } else {
    ++open_;  // reserve the slot; the connection is opened outside the lock
  }
  cv_.notify_all();
  lock.unlock();

  if (conn) {
    // An expired connection, or one that fails the test, is closed and replaced by a fresh one in
    // the same slot.
    if (!expired(*conn, Clock::now()) && usable(*conn)) return Lease(this, std::move(conn));
    conn.reset();  // closed; its slot is reused for a fresh connection below
  }
  auto opened = connect(options_);
  if (!opened) {
    lock.lock();
    // The reserved slot is released after a failed open so waiters can try.
    --open_;
    cv_.notify_all();
    return fail(opened.error());
  }
  conn = std::make_unique<Conn>();
  conn->db = opened.value();
  conn->opened_at = conn->last_used = Clock::now();
  return Lease(this, std::move(conn));
}

void DbPool::give_back(std::unique_ptr<Conn> conn, bool broken) {
  const auto now = Clock::now();
  conn->last_used = now;
  // A connection left inside a transaction (a caller that bailed out) must not be reused.
  if (!broken && sqlite3_get_autocommit(conn->db) == 0) broken = true;
  // Reset happens before the lock is taken, so the close runs outside the mutex.
  if (broken || now - conn->opened_at >= options_.max_lifetime) conn.reset();
  std::lock_guard lock(mu_);
  if (conn) {
    idle_.push_back(std::move(conn));
  } else {
    --open_;
  }
  cv_.notify_all();
}

void DbPool::reap() {
  std::vector<std::unique_ptr<Conn>> closing;
  {
    std::lock_guard lock(mu_);
    const auto now = Clock::now();
    // stable_partition keeps the live connections in order, preserving "most recently returned
    // last".
    auto keep = std::stable_partition(idle_.begin(), idle_.end(), [&](const auto& c) { return !expired(*c, now); });
    for (auto it = keep; it != idle_.end(); ++it) closing.push_back(std::move(*it));
    idle_.erase(keep, idle_.end());
    // Each closed connection frees one slot under `max_connections`.
    open_ -= closing.size();
    if (!closing.empty()) cv_.notify_all();
  }
  // `closing` goes out of scope here: the connections close outside the lock.
}

std::size_t DbPool::open_connections() const {
  std::lock_guard lock(mu_);
  return open_;
}
std::size_t DbPool::idle_connections() const {
  std::lock_guard lock(mu_);
  return idle_.size();
}
std::size_t DbPool::waiting() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

}  // namespace qm
