/*
 * Tests the file helpers used by the book commands. file_fingerprint hashes a file's first
 * mebibyte together with a declared size. examine_file reports the modification time in
 * milliseconds. read_file_bytes reads whole files but refuses folders and FIFOs. Each test works
 * in its own temporary folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "commands/books/book_file.h"
#include "temp_dir.h"

using qm::test::TempDir;

TEST(FileFingerprint, MatchesKnownDigests) {
  TempDir dir;
  // These digests include the declared size. The "abc" value is the same sha256 that book_metadata
  // reports in the commands test.
  EXPECT_EQ(qm::file_fingerprint(dir.write("empty", ""), 0),
            "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc");
  EXPECT_EQ(qm::file_fingerprint(dir.write("abc", "abc"), 3),
            "baba775df93bdbf9d34cd8eb1cfe68727c19de118e74f374100e75baeea41d90");
}

// In a 3 MiB file, changing the byte at 2 MiB leaves the digest as it was, but changing byte 100
// alters it. Adding one byte alters it too, through the size.
TEST(FileFingerprint, CoversOnlyTheFirstMebibyteAndTheSize) {
  TempDir dir;
  std::string content(3 * 1024 * 1024, 'x');
  const auto path = dir.write("big", content);
  const auto before = qm::file_fingerprint(path, content.size());
  ASSERT_TRUE(before);

  content[2 * 1024 * 1024] = 'y';
  dir.write("big", content);
  EXPECT_EQ(qm::file_fingerprint(path, content.size()), before) << "bytes past 1 MiB are not hashed";

  content[100] = 'y';
  dir.write("big", content);
  EXPECT_NE(qm::file_fingerprint(path, content.size()), before);

  content.assign(3 * 1024 * 1024 + 1, 'x');
  dir.write("big", content);
  EXPECT_NE(qm::file_fingerprint(path, content.size()), before) << "the size is part of the digest";
}

TEST(FileFingerprint, NoneWhenTheFileIsShorterOrMissing) {
  TempDir dir;
  // The declared size is 5 bytes more than the file holds, so no digest is given rather than one
  // over fewer bytes.
  EXPECT_FALSE(qm::file_fingerprint(dir.write("abc", "abc"), 3 + 5));
  EXPECT_FALSE(qm::file_fingerprint(dir / "missing", 0));
  EXPECT_FALSE(qm::file_fingerprint(dir.path().string(), 4096)) << "a folder has no bytes to read";
}

// Milliseconds are cut, not rounded: 1,700,000,000 s plus 123,456,789 ns gives 1,700,000,000,123.
// 999,999 ns is under a millisecond and gives 0. Any time before the epoch, even one nanosecond
// before, becomes 0.
TEST(MtimeMs, TruncatesAndClampsBefore1970) {
  TempDir dir;
  const auto path = dir.write("f", "x");
  struct Case {
    timespec set;
    std::int64_t expected;
  } cases[] = {
      {{1'700'000'000, 123'456'789}, 1'700'000'000'123},
      {{0, 999'999}, 0},
      {{-315'619'200, 0}, 0},  // 1960-01-01
      {{-1, 999'999'999}, 0},
  };
  for (const auto& c : cases) {
    timespec times[2] = {c.set, c.set};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto facts = qm::examine_file(path);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->mtime_ms, c.expected) << c.set.tv_sec << "s " << c.set.tv_nsec << "ns";
  }
}

TEST(ReadWholeFile, ReadsEveryByteAndRefusesWhatNeverEnds) {
  TempDir dir;
  std::string content;
  // 300,000 bytes is far more than one small read, and i * 7 varies the bytes so chunks that come
  // back out of order would not match.
  for (int i = 0; i < 300'000; ++i) content.push_back(static_cast<char>(i * 7));
  auto bytes = qm::read_file_bytes(dir.write("book.bin", content));
  ASSERT_TRUE(bytes);
  auto back = bytes.value().bytes();
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back.value().begin(), back.value().end()), content);

  auto folder = qm::read_file_bytes(dir.path().string());
  ASSERT_FALSE(folder);
  // The error is the system's text for a folder, not a code.
  EXPECT_EQ(folder.error(), "Is a directory");

  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto from_fifo = qm::read_file_bytes(fifo);  // must not block
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error(), "not a regular file");
}
