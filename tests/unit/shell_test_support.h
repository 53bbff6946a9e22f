// Helpers for the shell's unit tests: environment overrides, running a plugin
// command to completion, and a tiny HTTP server on 127.0.0.1.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shell/plugins/plugin_call.h"
#include "temp_dir.h"

namespace qm::test {

namespace fs = std::filesystem;

// ScopedEnv comes from temp_dir.h.

inline void write_text(const fs::path& p, const std::string& text) {
  // Missing parent folders are created first, so tests can write nested paths such as
  // cfg/user-dirs.dirs.
  fs::create_directories(p.parent_path());
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before any later read.
  std::ofstream(p, std::ios::binary) << text;
}
inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs one command of a table and waits (up to 20 s) for its answer.
inline shell::PluginResult call(const shell::PluginTable& table, const std::string& name, shell::Json args = shell::Json::object(),
                                shell::ByteVec raw = {}) {
  // The reply may arrive on another thread, so out is guarded by mu and the waiter is woken
  // through cv.
  std::mutex mu;
  std::condition_variable cv;
  std::optional<shell::PluginResult> out;
  const auto it = table.find(name);
  // An unknown command yields an error result, the same shape a command would return, instead of
  // throwing.
  if (it == table.end()) return shell::reply_error("Command " + name + " not found");
  it->second(shell::PluginRequest{std::move(args), std::move(raw)}, [&](shell::PluginResult r) {
    std::lock_guard lock(mu);
    out.emplace(std::move(r));
    cv.notify_all();
  });
  std::unique_lock lock(mu);
  // The predicate is checked before waiting, so a reply delivered synchronously inside the call is
  // seen at once; it also absorbs spurious wake-ups.
  cv.wait_for(lock, std::chrono::seconds(20), [&] { return out.has_value(); });
  if (!out) return shell::reply_error("timed out");
  return std::move(*out);
}
// std::get throws if the result holds bytes instead of JSON.
inline shell::Json json_of(const shell::PluginResult& r) { return std::get<shell::Json>(r.value()); }
inline std::string text_of(const shell::PluginResult& r) {
  const auto& bytes = std::get<shell::ByteVec>(r.value());
  return {bytes.begin(), bytes.end()};
}
// A success turns into "<ok>", so comparing it with an expected error message fails with readable
// output.
inline std::string error_of(const shell::PluginResult& r) { return r.ok() ? "<ok>" : r.error().get<std::string>(); }

// Answers GET requests from a table of path -> (status, body), one connection per request.
class FakeHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };

  FakeHttpServer() {
    // The address is zeroed, so the port is 0 and the kernel picks a free loopback port;
    // getsockname then reads the chosen port back.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The serving thread starts only after the port is known, so url() is valid as soon as the
    // constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeHttpServer() {
    // Setting the flag and then shutting down the socket makes a blocked accept fail, so the loop
    // sees stop_ and ends before join.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }

  // Routes may be added while the server thread is answering; mu_ guards the map.
  void route(const std::string& path, Reply reply) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(reply);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void serve() {
    while (!stop_) {
      // One connection is served at a time; a failed accept, such as after shutdown, goes back to
      // the stop check.
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[4096];
      // Reading stops at the blank line ending the headers, or when the peer closes; any request
      // body is ignored.
      while (req.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      // The path is the text between the first two spaces of the request line, for example "/a" in
      // "GET /a HTTP/1.1"; with no space it is empty and gets the 404.
      const auto sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
      const std::string path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
      Reply reply{404, "not found"};
      {
        std::lock_guard lock(mu_);
        if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
      }
      std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                         std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
      send_all(c, head);
      // In pieces, so a download sees several chunks.
      for (size_t off = 0; off < reply.body.size(); off += 7000) send_all(c, reply.body.substr(off, 7000));
      ::shutdown(c, SHUT_WR);
      // After closing its own sending side, the server drains the client until it hangs up, so
      // closing the socket does not discard unread data with a reset.
      while (::read(c, buf, sizeof buf) > 0) {
      }
      ::close(c);
    }
  }
  // Loops over partial sends; MSG_NOSIGNAL makes a vanished peer produce an error instead of
  // SIGPIPE, and on error the rest is dropped.
  static void send_all(int c, const std::string& s) {
    for (size_t off = 0; off < s.size();) {
      const ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  // stop_ is atomic because the destructor writes it while the server thread reads it.
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::map<std::string, Reply> routes_;
  std::thread thread_;
};

}  // namespace qm::test
