// One running Quillmar per user and data folder. The first launch claims an abstract Unix socket
// whose name is made of the application identifier, the user id and the data folder; a later
// launch connects to it, hands over its arguments and working folder as one JSON line, waits for
// the acknowledgement and ends. Only peers running as the same user are listened to, in both
// directions. Abstract sockets vanish with their process, so a crash leaves nothing stale behind.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::shell {

struct Handover {
  std::vector<std::string> args;
  std::string cwd;
};

// The socket's name in the abstract namespace (without the leading NUL byte).
std::string instance_socket_name(std::string_view app_id, uid_t uid, const std::filesystem::path& data_dir);

class SingleInstance {
 public:
  enum class Outcome {
    Primary,     // this process holds the claim: serve `fd()` on the main loop
    HandedOver,  // a running instance took the hand-over: this process should end with code 0
    Unguarded,   // neither (the name is held by another user, or the holder does not answer): run anyway
  };
  struct Claim {
    Outcome outcome = Outcome::Unguarded;
    std::unique_ptr<SingleInstance> primary;  // set for Primary
    std::string error;                        // why, for Unguarded
  };
  static Claim claim(const std::string& name, const Handover& mine,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The listening socket (non-blocking); readable when a later launch knocks.
  int fd() const { return fd_; }
  // Accepts one waiting peer. Returns its hand-over when the peer runs as this user and sent one;
  // none when nobody was waiting or the peer was refused.
  std::optional<Handover> accept_one();
  // Gives the claim up (before relaunching this program, which must become the new primary).
  void release();

 private:
  explicit SingleInstance(int fd) : fd_(fd) {}
  int fd_;
};

// The JSON line a later launch sends, and its reading (lenient: unreadable text gives an empty
// hand-over, since the running instance ignores the contents anyway).
std::string encode_handover(const Handover& h);
Handover decode_handover(std::string_view line);

}  // namespace qm::shell
