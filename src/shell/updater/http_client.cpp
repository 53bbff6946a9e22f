/*
 * Performs blocking HTTP GETs with libsoup for the updater. The private get() creates a session on
 * a new main context that it makes the thread default, so libsoup's sources attach there rather
 * than to the GTK loop. It then reads the body in 64 KiB pieces and passes each piece to a
 * callback. http_get_text collects the pieces into a string under a size cap; http_download passes
 * the caller's callbacks through unchanged. Every failure comes back as a message string.
 */
#include "shell/updater/http_client.h"

#include <libsoup/soup.h>

#include <memory>

#include "build_info.h"

namespace qm::shell {

namespace {

// GPtr is a unique_ptr that releases its object with g_object_unref.
template <class T>
struct GObjectDeleter {
  void operator()(T* p) const {
    if (p != nullptr) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes ownership of err and frees it; a null error gives "unknown error".
std::string take_error(GError* err) {
  std::string msg = err != nullptr ? err->message : "unknown error";
  if (err != nullptr) g_error_free(err);
  return msg;
}

// Runs a GET on a private main context so that nothing touches the caller's (GTK) loop.
Result<Unit, std::string> get(const std::string& url, unsigned timeout_s,
                              const std::function<void(std::optional<std::uint64_t>)>& on_start,
                              const std::function<bool(const char*, std::size_t)>& on_chunk) {
  GMainContext* ctx = g_main_context_new();
  g_main_context_push_thread_default(ctx);
  Result<Unit, std::string> out = Unit{};
  {
    const std::string agent = std::string("Quillmar/") + build::kVersion;
    GPtr<SoupSession> session(soup_session_new_with_options("timeout", timeout_s, "user-agent", agent.c_str(), nullptr));
    GPtr<SoupMessage> msg(soup_message_new("GET", url.c_str()));
    if (!msg) {
      out = fail("invalid address: " + url);
    } else {
      GError* err = nullptr;
      GPtr<GInputStream> in(soup_session_send(session.get(), msg.get(), nullptr, &err));
      const guint status = soup_message_get_status(msg.get());
      if (!in) {
        out = fail(take_error(err));
      } else if (status < 200 || status >= 300) {
        out = fail("update server answered HTTP " + std::to_string(status));
      } else {
        const goffset len = soup_message_headers_get_content_length(soup_message_get_response_headers(msg.get()));
        // libsoup reports an absent Content-Length as 0, so an absent length and a zero length
        // both reach on_start as nullopt.
        on_start(len > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(len)) : std::nullopt);
        char buf[1 << 16];
        for (;;) {
          const gssize n = g_input_stream_read(in.get(), buf, sizeof buf, nullptr, &err);
          if (n < 0) {
            out = fail(take_error(err));
            break;
          }
          if (n == 0) break;
          // A false from on_chunk stops reading and the call fails with "download stopped".
          if (!on_chunk(buf, static_cast<std::size_t>(n))) {
            out = fail(std::string("download stopped"));
            break;
          }
        }
        g_input_stream_close(in.get(), nullptr, nullptr);
      }
    }
  }
  g_main_context_pop_thread_default(ctx);
  g_main_context_unref(ctx);
  return out;
}

}  // namespace

Result<std::string, std::string> http_get_text(const std::string& url, std::size_t max_bytes, unsigned timeout_s) {
  std::string body;
  bool too_large = false;
  auto r = get(
      url, timeout_s, [](std::optional<std::uint64_t>) {},
      [&](const char* p, std::size_t n) {
        // The check runs before appending, so body never exceeds max_bytes: with max 1000, a body
        // of 900 bytes and a 200-byte piece, the read stops and nothing of that piece is kept.
        if (body.size() + n > max_bytes) {
          too_large = true;
          return false;
        }
        body.append(p, n);
        return true;
      });
  // Checked before r, because stopping for size also makes r fail with "download stopped"; this
  // gives the more specific message.
  if (too_large) return fail(std::string("reply too large"));
  if (!r) return fail(r.error());
  return body;
}

Result<Unit, std::string> http_download(const std::string& url, const std::function<void(std::optional<std::uint64_t>)>& on_start,
                                        const std::function<bool(const char*, std::size_t)>& on_chunk, unsigned timeout_s) {
  return get(url, timeout_s, on_start, on_chunk);
}

}  // namespace qm::shell
