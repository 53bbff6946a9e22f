// Byte replies held behind read-only descriptors (sealed memory files or book files), parked behind
// one-time tickets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/mman.h>

#include "lib/memory_file.h"
#include "shell/shared_bytes.h"

namespace {

using namespace std::chrono_literals;

// Reads exactly size bytes from offset 0, then checks that a one-byte read at offset size hits end
// of file, so the descriptor holds neither fewer nor more than size bytes.
std::vector<std::uint8_t> contents(int fd, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  EXPECT_EQ(pread(fd, out.data(), size, 0), static_cast<ssize_t>(size));
  std::uint8_t extra;
  EXPECT_EQ(pread(fd, &extra, 1, static_cast<off_t>(size)), 0);  // nothing beyond
  return out;
}

TEST(SharedBytes, ATicketGivesItsBytesOnceInASealedFile) {
  qm::SharedBytes shared;
  // 3 MiB plus 5 bytes is not a multiple of 4096, so the last page is partial; adding i >> 12 to
  // the pattern makes a misplaced 4096-byte block compare unequal.
  std::vector<std::uint8_t> bytes(3 * 1024 * 1024 + 5);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
  const auto ticket = shared.put(bytes);
  const auto other = shared.put({1, 2, 3});
  ASSERT_TRUE(ticket && other);
  EXPECT_NE(*ticket, *other);
  EXPECT_EQ(ticket->size(), 64u);
  // pending counts tickets that have been put but not yet taken.
  EXPECT_EQ(shared.pending(), 2u);

  auto taken = shared.take(*ticket);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), bytes.size());
  EXPECT_EQ(contents(taken->fd(), bytes.size()), bytes);
  // Sealed: neither writable nor resizable by whoever holds the descriptor.
  EXPECT_EQ(pwrite(taken->fd(), "x", 1, 0), -1);
  EXPECT_NE(ftruncate(taken->fd(), 1), 0);
  EXPECT_EQ(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, taken->fd(), 0), MAP_FAILED);
  // Close-on-exec is set, so the descriptor is not inherited by programs started with exec.
  EXPECT_EQ(fcntl(taken->fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

  // A second take of the same ticket fails, as do empty and unknown tickets; the failed takes
  // change neither pending nor redeemed.
  EXPECT_FALSE(shared.take(*ticket));  // once
  EXPECT_FALSE(shared.take(""));
  EXPECT_FALSE(shared.take(std::string(64, '0')));
  EXPECT_EQ(shared.pending(), 1u);
  EXPECT_EQ(shared.redeemed(), 1u);
  auto small = shared.take(*other);
  ASSERT_TRUE(small);
  EXPECT_EQ(contents(small->fd(), 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(SharedBytes, UnredeemedTicketsExpire) {
  auto now = std::chrono::steady_clock::now();
  // The constructor takes a lifetime and a clock; the lambda reads now by reference, so the test
  // advances time by hand.
  qm::SharedBytes shared(60s, [&now] { return now; });
  const auto early = shared.put({1});
  now += 40s;
  const auto late = shared.put({2});
  // Traced: early was put at t0 and late at t0+40s; now it is t0+60s, so early is exactly 60s old
  // and already refused, while late (20s old) still redeems and is the only one pending.
  now += 20s;  // the first one is a minute old
  EXPECT_FALSE(shared.take(*early));
  EXPECT_EQ(shared.pending(), 1u);
  EXPECT_TRUE(shared.take(*late));
  EXPECT_EQ(shared.pending(), 0u);
}

TEST(SharedBytes, EmptyRepliesWork) {
  qm::SharedBytes shared;
  // A zero-length reply still gets a ticket and comes back as a file of size 0.
  const auto ticket = shared.put(std::vector<std::uint8_t>{});
  ASSERT_TRUE(ticket.has_value());
  auto taken = shared.take(*ticket);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), 0u);
}

TEST(MemoryFile, HoldsARegularFileReadOnlyAndNeverReadsItShort) {
  char path[] = "/tmp/qm-memory-file-XXXXXX";
  const int writer = mkstemp(path);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "a whole book", 12), 12);
  // UniqueFd hands ownership of the read-only descriptor to the MemoryFile.
  auto file = qm::MemoryFile::of_regular_file(qm::UniqueFd(open(path, O_RDONLY | O_CLOEXEC)));
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value().size(), 12u);
  EXPECT_EQ(contents(file.value().fd(), 12), (std::vector<std::uint8_t>{'a', ' ', 'w', 'h', 'o', 'l', 'e', ' ', 'b',
                                                                           'o', 'o', 'k'}));
  EXPECT_EQ(pwrite(file.value().fd(), "x", 1, 0), -1) << "whoever holds the descriptor cannot write the book";

  // After the file shrinks from 12 to 5 bytes, bytes() fails with ENODATA instead of returning 5
  // bytes, so a reply is never shorter than the size recorded when the file was wrapped.
  ASSERT_EQ(ftruncate(writer, 5), 0);  // the book shrinks before the reply is collected
  auto back = file.value().bytes();
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), ENODATA);
  close(writer);
  unlink(path);

  // Only regular files are accepted: a directory fails with EISDIR and the read end of a pipe with
  // EINVAL.
  auto folder = qm::MemoryFile::of_regular_file(qm::UniqueFd(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), EISDIR);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[1]);
  auto fifo = qm::MemoryFile::of_regular_file(qm::UniqueFd(pipe_fds[0]));
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error(), EINVAL);
}

}  // namespace
