/*
 * Tests the book commands against real files in a temporary folder: reading bytes, describing
 * metadata, importing into the book index and deleting links. A Fixture opens a fresh index
 * database. The import and delete commands write through its pool, and rows() counts what they
 * stored. outcome turns each result into "ok" or "<code> <message>", so every case can be compared
 * against exact error text. Sparse files let the size limits be checked without writing hundreds
 * of mebibytes to disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "commands/books/book_index.h"
#include "commands/commands.h"
#include "temp_dir.h"

using qm::test::TempDir;
namespace books = qm::books;

namespace {

// Each Fixture gets its own folder and database file. EXPECT_TRUE is used rather than ASSERT
// because the check runs inside a constructor, and pool stays empty if opening fails.
struct Fixture {
  TempDir dir;
  std::shared_ptr<qm::DbPool> pool;
  Fixture() {
    auto opened = qm::open_book_index({dir / "quillmar.sqlite", true});
    EXPECT_TRUE(opened);
    pool = opened.value();
  }
  // Counts the stored rows through a connection leased from the same pool the commands use, so it
  // sees their committed writes.
  int rows() {
    auto lease = pool->acquire();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(lease.value().get(), "SELECT count(*) FROM book_file_index", -1, &st, nullptr);
    sqlite3_step(st);
    int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  }
};

// ftruncate grows an empty file to size without writing any data. The file reports the full size
// while taking little disk space.
std::string sparse_file(const TempDir& dir, const std::string& name, off_t size) {
  auto path = dir / name;
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_EQ(::ftruncate(fileno(f), size), 0);
  std::fclose(f);
  return path;
}

// "ok" or "<code> <message>"
template <class T>
std::string outcome(const qm::Result<T, qm::CommandError>& r) {
  return r ? "ok" : std::to_string(r.error().code) + " " + r.error().message;
}

}  // namespace

// Each path kind is passed to all three commands. A case's three strings are the expected outcomes
// of read, metadata and import, in that order.
TEST(BookCommands, PathCasesAcrossTheThreeCommands) {
  Fixture fx;
  const auto& dir = fx.dir;
  const auto file = dir.write("book.txt", "hello");
  const auto link = dir / "link.txt";
  std::filesystem::create_symlink(file, link);
  const auto dangling = dir / "dangling";
  std::filesystem::create_symlink(dir / "nowhere", dangling);
  const auto folder = dir.path().string();
  const auto missing = dir / "missing.epub";
  // The path has a NUL byte before ".pdf". All three commands must report it as not found and
  // quote the whole string, NUL included.
  const std::string with_nul = file + std::string("\0.pdf", 5);

  struct Case {
    std::string path, read, metadata, import;
  } cases[] = {
      {file, "ok", "ok", "ok"},
      {link, "ok", "ok", "ok"},
      {missing, "10001 path not found: " + missing, "10001 path not found: " + missing,
       "10001 path not found: " + missing},
      {dangling, "10001 path not found: " + dangling, "10001 path not found: " + dangling,
       "10001 path not found: " + dangling},
      {folder, "10010 read failed for " + folder + ": Is a directory", "10004 not a regular file: " + folder,
       "10004 selected path is not a regular file"},
      {with_nul, "10001 path not found: " + with_nul, "10001 path not found: " + with_nul,
       "10001 path not found: " + with_nul},
  };
  // For the folder case the commands word the failure differently: read reports code 10010 with
  // the system's error text, metadata reports 10004 with the path, and import reports 10004
  // without it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(outcome(books::read_book_bytes(c.path)), c.read);
    EXPECT_EQ(outcome(books::book_metadata(c.path)), c.metadata);
    EXPECT_EQ(outcome(books::import_book_from_path(*fx.pool, "bk1", c.path)), c.import);
  }
}

// 209,715,200 is 200 × 1024 × 1024. This is the largest size import accepts, and one byte more is
// refused with code 10002.
TEST(BookCommands, ImportSizeLimitIsTwoHundredMebibytes) {
  Fixture fx;
  const auto at_limit = sparse_file(fx.dir, "limit.pdf", 209'715'200);
  const auto over = sparse_file(fx.dir, "over.pdf", 209'715'201);
  auto ok = books::import_book_from_path(*fx.pool, "bkA", at_limit);
  ASSERT_TRUE(ok) << outcome(ok);
  EXPECT_EQ(ok.value()["size"], 209'715'200u);
  EXPECT_EQ(outcome(books::import_book_from_path(*fx.pool, "bkB", over)), "10002 book size 209715201 exceeds 200MB");
  // Only the at-limit import leaves a row.
  EXPECT_EQ(fx.rows(), 1) << "a refused import records nothing";
  EXPECT_TRUE(books::book_metadata(over)) << "describing has no size limit";
}

TEST(BookCommands, ReadReturnsTheFileBytesWithoutASizeLimit) {
  TempDir dir;
  // The explicit length of 12 keeps the leading NUL. With 0xff and CR LF also present, this checks
  // that the bytes pass through unchanged.
  std::string content("\x00\x01\xff binary\r\n", 12);
  auto bytes = books::read_book_bytes(dir.write("b.bin", content));
  ASSERT_TRUE(bytes);
  // The reply holds the bytes lazily. bytes() is a second Result that can still fail.
  auto back = bytes.value().bytes();
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back.value().begin(), back.value().end()), content);
  // The book itself, held read-only (blocking, closed on exec) for whoever collects the reply.
  EXPECT_EQ(fcntl(bytes.value().fd(), F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
  // FD_CLOEXEC keeps the descriptor from leaking into any child process the program starts.
  EXPECT_EQ(fcntl(bytes.value().fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

  const auto fifo = dir / "pipe.epub";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO is refused with code 10010 and "not a regular file" instead of blocking while it waits
  // for a writer.
  EXPECT_EQ(outcome(books::read_book_bytes(fifo)), "10010 read failed for " + fifo + ": not a regular file");

  // 201 MiB plus 3 is above the import limit, yet reading still succeeds.
  auto big = books::read_book_bytes(sparse_file(dir, "big.pdf", 201 * 1024 * 1024 + 3));
  ASSERT_TRUE(big);
  EXPECT_EQ(big.value().size(), 201u * 1024 * 1024 + 3) << "reading has no 200 MiB limit";
}

TEST(BookCommands, ReadsTheStretchOfTheFileItIsAskedFor) {
  TempDir dir;
  std::string content;
  // i * 13 + 1 gives bytes that rarely repeat nearby, so a wrong offset shows up as a content
  // mismatch.
  for (int i = 0; i < 1000; ++i) content.push_back(static_cast<char>(i * 13 + 1));
  const auto path = dir.write("stretch.txt", content);
  // A range with no length means "from the offset to the end of the file".
  const auto none = std::optional<std::uint64_t>();
  struct Case {
    const char* name;
    qm::ByteRange range;
    std::size_t from, size;  // what comes back: content.substr(from, size)
  } cases[] = {
      {"whole", {}, 0, 1000},
      {"head", {0, 512}, 0, 512},
      {"middle", {300, 200}, 300, 200},
      {"rest from an offset", {600, none}, 600, 400},
      {"tail past the end", {900, 512}, 900, 100},
      {"ends at the end", {488, 512}, 488, 512},
      {"zero length", {500, 0}, 500, 0},
      {"starts at the end", {1000, 10}, 1000, 0},
      {"starts past the end", {5000, 10}, 1000, 0},
      {"far past any size", {UINT64_MAX, UINT64_MAX}, 1000, 0},
      {"length beyond any size", {1, UINT64_MAX}, 1, 999},
  };
  // Ranges are clamped to the 1000-byte file. {900, 512} gives 100 bytes from 900. Any offset at
  // or past 1000 gives 0 bytes at offset 1000. {1, UINT64_MAX} must give 999, so adding the offset
  // to the length may not wrap around.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = books::read_book_bytes(path, c.range);
    ASSERT_TRUE(read) << outcome(read);
    EXPECT_EQ(read.value().size(), c.size);
    EXPECT_EQ(read.value().offset(), c.from);
    auto back = read.value().bytes();
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back.value().begin(), back.value().end()), content.substr(c.from, c.size));
  }
  // a stretch keeps the path's own checks
  const auto missing = dir / "missing.txt";
  // Passing a range does not skip the path checks: a missing file and a folder still fail with the
  // same codes as a whole-file read.
  EXPECT_EQ(outcome(books::read_book_bytes(missing, {0, 10})), "10001 path not found: " + missing);
  EXPECT_EQ(outcome(books::read_book_bytes(dir.path().string(), {0, 10})),
            "10010 read failed for " + dir.path().string() + ": Is a directory");
}

// The range 1000..3000 is fixed when the read is made, and the file is cut to 2000 bytes before
// bytes() runs. This shows that bytes() reads the file at call time, and that it reports ENODATA
// instead of returning the 1000 bytes that remain.
TEST(BookCommands, AStretchOfAFileThatShrankFailsInsteadOfComingBackShort) {
  TempDir dir;
  const auto path = dir.write("shrinks.txt", std::string(4096, 'x'));
  auto read = books::read_book_bytes(path, {1000, 2000});
  ASSERT_TRUE(read);
  ASSERT_EQ(::truncate(path.c_str(), 2000), 0);
  auto back = read.value().bytes();
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), ENODATA);
}

// The metadata reply has the same members as a stored row. Its id is empty and imported_at is 0.
// mtime is taken back from the reply because it depends on when the file was written.
TEST(BookCommands, MetadataDescribesWithoutStoring) {
  Fixture fx;
  const auto path = fx.dir.write("abc.txt", "abc");
  auto meta = books::book_metadata(path);
  ASSERT_TRUE(meta);
  auto mtime = meta.value()["mtime_ms"].get<std::int64_t>();
  EXPECT_EQ(meta.value().dump(), R"({"id":"","path":")" + path + R"(","size":3,"mtime_ms":)" + std::to_string(mtime) +
                                     R"(,"sha256":"baba775df93bdbf9d34cd8eb1cfe68727c19de118e74f374100e75baeea41d90",)"
                                     R"("imported_at":0})");
  // Describing a file must not write to the index.
  EXPECT_EQ(fx.rows(), 0);
}

// The largest 64-bit size is written out in full, a negative mtime stays negative, and a missing
// fingerprint becomes JSON null.
TEST(BookFileEntry, SerialisesInColumnOrderWithNullFingerprint) {
  qm::BookFileEntry e{"bk1", "/b/\"q\".pdf", 18446744073709551615u, -1, std::nullopt, 1700000000123};
  EXPECT_EQ(e.to_json().dump(),
            R"({"id":"bk1","path":"/b/\"q\".pdf","size":18446744073709551615,"mtime_ms":-1,"sha256":null,)"
            R"("imported_at":1700000000123})");
}

// Importing the same id twice replaces the row instead of adding one. The size 11 is the length of
// "second file", which shows the second import's values won.
TEST(BookCommands, ImportTwiceKeepsOneRowWithTheSecondValues) {
  Fixture fx;
  const auto first = fx.dir.write("a.txt", "first");
  const auto second = fx.dir.write("b.txt", "second file");
  ASSERT_TRUE(books::import_book_from_path(*fx.pool, "bk1", first));
  auto again = books::import_book_from_path(*fx.pool, "bk1", second);
  ASSERT_TRUE(again);
  EXPECT_EQ(fx.rows(), 1);

  auto lease = fx.pool->acquire();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(lease.value().get(), "SELECT id, path, size, mtime_ms, sha256, imported_at FROM book_file_index",
                     -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const auto& reply = again.value();
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), reply["path"].get<std::string>());
  EXPECT_EQ(sqlite3_column_int64(st, 2), 11);
  EXPECT_EQ(sqlite3_column_int64(st, 3), reply["mtime_ms"].get<std::int64_t>());
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), reply["sha256"].get<std::string>());
  EXPECT_EQ(sqlite3_column_int64(st, 5), reply["imported_at"].get<std::int64_t>());
  // imported_at is a wall-clock time in milliseconds, so it must be larger than 1,700,000,000,000.
  EXPECT_GT(reply["imported_at"].get<std::int64_t>(), 1'700'000'000'000);
  sqlite3_finalize(st);
}

// Deleting an id that was never imported succeeds and removes nothing. The empty id is a working
// key for both import and delete.
TEST(BookCommands, DeleteForgetsTheRowAndAcceptsUnknownIds) {
  Fixture fx;
  const auto path = fx.dir.write("a.txt", "x");
  ASSERT_TRUE(books::import_book_from_path(*fx.pool, "", path)) << "the empty id is a key like any other";
  EXPECT_TRUE(books::delete_book_link(*fx.pool, "never-imported"));
  EXPECT_EQ(fx.rows(), 1);
  EXPECT_TRUE(books::delete_book_link(*fx.pool, ""));
  EXPECT_EQ(fx.rows(), 0);
  EXPECT_TRUE(std::filesystem::exists(path)) << "the file on disk is untouched";
}
