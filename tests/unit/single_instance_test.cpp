/*
 * Tests SingleInstance, a claim on a named socket. The first claim becomes Primary and exposes a
 * descriptor. A later claim with the same name connects, passes its arguments and working folder,
 * and reports HandedOver. serve_one plays the main loop by polling that descriptor and accepting
 * one peer. Other cases cover retaking a released or destroyed claim, ending Unguarded when the
 * holder never answers or belongs to another user, and socket names that differ by user id and
 * data folder.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <random>

#include "shell/single_instance.h"

using namespace std::chrono_literals;
using qm::shell::Handover;
using qm::shell::SingleInstance;

namespace {

std::string unique_name() {
  // The process id plus a random number keeps names from colliding between tests and between
  // concurrent runs.
  return "qm-test." + std::to_string(::getpid()) + "." + std::to_string(std::random_device{}());
}

// Serves hand-overs on a thread the way the main loop does: wait for the socket, accept one peer.
std::optional<Handover> serve_one(SingleInstance& primary) {
  pollfd p{primary.fd(), POLLIN, 0};
  // It waits up to 5 s for a peer and returns nothing if none connects.
  if (::poll(&p, 1, 5000) != 1) return std::nullopt;
  return primary.accept_one();
}

}  // namespace

TEST(SingleInstance, SecondLaunchHandsOverItsArgumentsAndEnds) {
  const auto name = unique_name();
  auto first = SingleInstance::claim(name, {});
  ASSERT_EQ(first.outcome, SingleInstance::Outcome::Primary) << first.error;

  // Serving runs on another thread, because the second claim runs on this one and needs the
  // primary to accept while it waits.
  auto served = std::async(std::launch::async, [&] { return serve_one(*first.primary); });
  // The argument path contains a space and double quotes, to show arguments survive the hand-over
  // intact.
  auto second = SingleInstance::claim(name, {{"quillmar", "/books/a \"b\".pdf"}, "/home/u"});
  EXPECT_EQ(second.outcome, SingleInstance::Outcome::HandedOver) << second.error;
  auto got = served.get();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->args, (std::vector<std::string>{"quillmar", "/books/a \"b\".pdf"}));
  EXPECT_EQ(got->cwd, "/home/u");
  EXPECT_FALSE(first.primary->accept_one()) << "nobody else is waiting";
}

TEST(SingleInstance, TheClaimEndsWithItsHolder) {
  const auto name = unique_name();
  {
    auto first = SingleInstance::claim(name, {});
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::Primary);
    // release gives the name up at once, so a claim made right after, still inside this scope,
    // becomes Primary.
    first.primary->release();
    auto again = SingleInstance::claim(name, {});
    EXPECT_EQ(again.outcome, SingleInstance::Outcome::Primary) << "a released claim can be taken at once";
  }
  // Destroying the holder at the end of the scope also frees the name.
  auto after = SingleInstance::claim(name, {});
  EXPECT_EQ(after.outcome, SingleInstance::Outcome::Primary);
}

TEST(SingleInstance, AHolderThatNeverAnswersLeavesTheLaunchUnguarded) {
  const auto name = unique_name();
  auto first = SingleInstance::claim(name, {});
  ASSERT_EQ(first.outcome, SingleInstance::Outcome::Primary);
  // The third argument bounds the wait; after 300 ms with nobody accepting, the launch proceeds
  // Unguarded instead of blocking.
  auto second = SingleInstance::claim(name, {}, 300ms);  // nobody serves the socket
  EXPECT_EQ(second.outcome, SingleInstance::Outcome::Unguarded);
}

TEST(SingleInstance, PeersOfAnotherUserAreRefusedBothWays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const auto name = unique_name();
  auto first = SingleInstance::claim(name, {});
  ASSERT_EQ(first.outcome, SingleInstance::Outcome::Primary);

  pid_t child = ::fork();
  if (child == 0) {
    // As "nobody": the socket's holder is not of this user, so no hand-over happens.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto claim = SingleInstance::claim(name, {{"x"}, "/"}, 1000ms);
    ::_exit(claim.outcome == SingleInstance::Outcome::Unguarded ? 0 : 1);
  }
  // The primary sees a connection from another user and refuses it without reading.
  EXPECT_FALSE(serve_one(*first.primary));
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit code 0 means the child's claim ended Unguarded.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SingleInstance, NameDependsOnUserAndDataFolder) {
  using qm::shell::instance_socket_name;
  auto a = instance_socket_name("app.id", 1000, "/home/a/.quillmar");
  EXPECT_EQ(a, instance_socket_name("app.id", 1000, "/home/a/.quillmar"));
  EXPECT_NE(a, instance_socket_name("app.id", 1001, "/home/a/.quillmar"));
  EXPECT_NE(a, instance_socket_name("app.id", 1000, "/tmp/t/.quillmar"));
  // The name stays under 100 characters for this input.
  EXPECT_LT(a.size(), 100u);
  // Undecodable input yields a hand-over with no arguments instead of an error.
  EXPECT_EQ(qm::shell::decode_handover("not json").args.size(), 0u);
}
