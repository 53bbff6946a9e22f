/*
 * Implements the single-instance claim over an abstract Unix stream socket. claim() tries to bind
 * the name and becomes the primary if that works; otherwise it connects to the holder, sends this
 * launch's hand-over as one JSON line and waits for the acknowledgement line. The primary's
 * listening socket is non-blocking, so accept_one() is called when the main loop sees it readable:
 * it reads one line from the peer within one second, decodes it and acknowledges it. Both sides
 * compare the peer's kernel-reported uid with the effective uid before exchanging anything.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>

namespace qm::shell {
namespace {

// read_line stops reading once the buffer reaches this size, so a peer that never sends a newline
// cannot grow it without limit; the last read can pass the cap by less than 4096 bytes.
constexpr std::size_t kMaxLine = 64 * 1024;
// claim() compares the whole received text with this string, so any extra bytes after it count as
// no answer.
constexpr const char* kAck = "ok\n";

// Xors each byte into the hash and then multiplies, wrapping at 64 bits; the same path always
// gives the same value, so launches with the same data folder meet on one socket name.
std::uint64_t fnv1a64(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The leading NUL puts the name in the abstract namespace. The returned length counts only the NUL
// and the name bytes, because abstract names are matched by length and a trailing terminator would
// make a different name. A name longer than sun_path minus one byte is cut.
socklen_t abstract_address(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, name.data(), n);  // sun_path[0] stays NUL: the abstract namespace
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Returns nullopt when the credentials cannot be read; both callers treat that as a refusal.
std::optional<uid_t> peer_uid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
  return cred.uid;
}

// Waits until `fd` is readable or the deadline passes; false on time-out.
bool wait_readable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // The remaining time is recomputed on every round, so retries after EINTR never wait past the
    // deadline; under one millisecond left counts as expired.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Reads until a line end, the end of the stream, the size cap or the deadline.
std::string read_line(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  char buf[4096];
  // Reading stops at the first newline, but bytes that arrived after it stay in the returned
  // string.
  while (line.size() < kMaxLine && line.find('\n') == std::string::npos) {
    if (!wait_readable(fd, deadline)) break;
    ssize_t r = ::recv(fd, buf, sizeof buf, 0);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero means the peer closed the stream; other errors also end the read, and the caller gets
    // whatever had arrived.
    if (r <= 0) break;
    line.append(buf, static_cast<std::size_t>(r));
  }
  return line;
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    ssize_t r = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(r));
  }
  return true;
}

}  // namespace

// For example, uid 1000 gives "<app_id>.single-instance.1000." followed by 16 zero-padded hex
// digits of the folder hash, so one user can run one instance for each data folder.
std::string instance_socket_name(std::string_view app_id, uid_t uid, const std::filesystem::path& data_dir) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(data_dir.string())));
  return std::string(app_id) + ".single-instance." + std::to_string(uid) + "." + hash;
}

// dump() escapes newlines inside the strings, so the appended "\n" is the only line end, which is
// what the reader waits for.
std::string encode_handover(const Handover& h) { return nlohmann::json{{"args", h.args}, {"cwd", h.cwd}}.dump() + "\n"; }

Handover decode_handover(std::string_view line) {
  Handover h;
  // With exceptions turned off, bad text parses to a discarded value that is not an object, which
  // gives an empty hand-over.
  auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) return h;
  if (auto it = j.find("args"); it != j.end() && it->is_array()) {
    for (const auto& a : *it)
      if (a.is_string()) h.args.push_back(a.get<std::string>());
  }
  if (auto it = j.find("cwd"); it != j.end() && it->is_string()) h.cwd = it->get<std::string>();
  return h;
}

SingleInstance::Claim SingleInstance::claim(const std::string& name, const Handover& mine,
                                            std::chrono::milliseconds timeout) {
  sockaddr_un addr{};
  const socklen_t len = abstract_address(name, addr);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last_error;
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {Outcome::Unguarded, nullptr, std::strerror(errno)};
    // A bind that succeeds means nobody holds the name.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      if (::listen(fd, 16) != 0) {
        last_error = std::strerror(errno);
        ::close(fd);
        return {Outcome::Unguarded, nullptr, last_error};
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      return {Outcome::Primary, std::unique_ptr<SingleInstance>(new SingleInstance(fd)), ""};
    }
    if (errno != EADDRINUSE) {
      last_error = std::strerror(errno);
      ::close(fd);
      return {Outcome::Unguarded, nullptr, last_error};
    }
    // Someone holds the name: hand over to it, if it is one of ours.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      auto uid = peer_uid(fd);
      // A different uid, or credentials that cannot be read, gives up at once; retrying would not
      // change who holds the name.
      if (!uid || *uid != ::geteuid()) {
        ::close(fd);
        return {Outcome::Unguarded, nullptr, "the instance socket is held by another user"};
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The send must succeed before the reply is read; the reply gets whatever is left of the
      // overall deadline.
      const bool acked = send_all(fd, encode_handover(mine)) && read_line(fd, left) == kAck;
      ::close(fd);
      if (acked) return {Outcome::HandedOver, nullptr, ""};
      // No acknowledgement: the holder may be closing, so the loop goes round again and may bind
      // the name on a later round.
      last_error = "the running instance did not answer";
    } else {
      // The holder is starting (bound, not yet listening) or ending: try again shortly.
      last_error = std::strerror(errno);
      ::close(fd);
    }
    // With the default 5000 ms, this allows roughly a hundred rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // If the timeout was zero or negative, the loop never runs and the error is empty.
  return {Outcome::Unguarded, nullptr, last_error};
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  if (fd_ >= 0) ::close(fd_);
  // Setting -1 makes a second release and the destructor do nothing, and makes accept_one return
  // nullopt.
  fd_ = -1;
}

std::optional<Handover> SingleInstance::accept_one() {
  if (fd_ < 0) return std::nullopt;
  int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return std::nullopt;
  std::optional<Handover> out;
  auto uid = peer_uid(peer);
  // A peer running as another user is closed without an answer, so its own claim() gets no
  // acknowledgement.
  if (uid && *uid == ::geteuid()) {
    std::string line = read_line(peer, std::chrono::milliseconds(1000));
    // Only a complete line is decoded and acknowledged; the result of sending the acknowledgement
    // does not affect the return value.
    if (!line.empty() && line.back() == '\n') {
      out = decode_handover(line);
      send_all(peer, kAck);
    }
  }
  ::close(peer);
  return out;
}

}  // namespace qm::shell
