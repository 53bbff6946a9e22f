/*
 * Checks and dispatches each page IPC request and answers it through the main thread. route
 * refuses a request whose token or sender does not match, then builds a responder and reads the
 * arguments. It hands the call to the plugin handlers after the permission check, else to the
 * dispatcher's host commands, else to the extras from add_host_command. Every answer, refusals
 * included, reaches finish through post_to_main_, and replies pass through answer_for first.
 */
#include "shell/ipc_router.h"

#include <cerrno>
#include <random>
#include <string_view>
#include <system_error>

#include "lib/json_limits.h"
#include "lib/unicode_text.h"
#include "shell/asset_server.h"
#include "shell/shared_bytes.h"

namespace qm {

namespace {

// Unequal lengths return at once. Equal-length strings are compared over every byte by OR-ing the
// differences, so the loop's time does not depend on where they differ.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Starts-with checks: an empty type, "application/json; charset=utf-8" and "text/plain…" all count
// as JSON bodies.
bool is_json_body(const std::string& content_type) {
  return content_type.empty() || content_type.rfind("application/json", 0) == 0 ||
         content_type.rfind("text/plain", 0) == 0;
}

bool is_raw_body(const std::string& content_type) {
  return content_type.rfind("application/octet-stream", 0) == 0;
}

bool accepts_shared_bytes(const IpcRequest& r) {
  auto it = r.headers.find(kSharedBytesHeader);
  return it != r.headers.end() && it->second == kSharedBytesHeaderValue;
}

// The answer to send: a large byte reply goes into shared memory when the page can redeem it;
// otherwise a reply held behind a descriptor is read back here, off the main thread.
IpcAnswer answer_for(Reply r, SharedBytes* shared) {
  if (r.kind != Reply::Kind::Bytes) return {r.ok() ? 200 : 400, std::move(r)};
  const std::size_t size = r.file ? r.file->size() : r.bytes.size();
  // Shared memory is tried only from kSharedBytesMin bytes up; when put gives no ticket, the reply
  // falls back to the path below.
  if (shared != nullptr && size >= kSharedBytesMin) {
    auto ticket = r.file ? std::optional(shared->put(r.file)) : shared->put(r.bytes);
    if (ticket) return {200, Reply::value({{"ticket", *ticket}, {"size", size}}), true};
  }
  if (r.file) {
    auto bytes = r.file->bytes();
    if (!bytes) {
      const std::string why = bytes.error() == ENODATA ? "the file shrank while it was read"
                                                        : std::system_category().message(bytes.error());
      return {400, Reply::failure("reading the reply failed: " + why)};
    }
    r = Reply::raw(std::move(bytes.value()));
  }
  return {200, std::move(r)};
}

}  // namespace

IpcRouter::IpcRouter(std::string token, std::string app_origin, std::string main_label, Dispatcher& dispatcher,
                     PostToMain post_to_main)
    : token_(std::move(token)),
      origin_(std::move(app_origin)),
      main_label_(std::move(main_label)),
      dispatcher_(dispatcher),
      post_to_main_(std::move(post_to_main)) {}

void IpcRouter::add_host_command(const std::string& name, PluginHandler handler) {
  host_extra_.add(name, std::move(handler));
}

bool IpcRouter::sender_ok(const IpcRequest& r) const {
  if (!r.from_main_view) return false;
  if (r.page_uri.rfind(origin_ + "/", 0) != 0) return false;
  return r.origin_header.empty() || r.origin_header == origin_;
}

void IpcRouter::route(IpcRequest req, Finish finish) {
  auto post = post_to_main_;
  if (!same_secret(req.token, token_) || !sender_ok(req)) {
    post([finish, name = req.name] { finish({403, Reply::failure("IPC request for " + name + " refused")}); });
    return;
  }
  SharedBytes* shared = accepts_shared_bytes(req) ? shared_ : nullptr;
  auto reply = make_responder([post, finish, shared](Reply r) {
    // answer_for runs in the capture, on the thread that calls send, so a file reply is read
    // there; only finish runs on the main thread.
    post([finish, answer = answer_for(std::move(r), shared)]() mutable { finish(std::move(answer)); });
  });

  // Arguments: the JSON body; or, with a raw binary body, the JSON in the X-QM-Args header
  // (percent-encoded) while the body is the byte argument.
  nlohmann::json args = nlohmann::json::object();
  const bool raw_body = is_raw_body(req.content_type);
  std::string_view args_text;
  std::string header_args;
  if (raw_body) {
    if (auto it = req.headers.find(kArgsHeader); it != req.headers.end()) {
      header_args = percent_decode(it->second);
      args_text = header_args;
    }
  } else if (is_json_body(req.content_type)) {
    args_text = req.body;
  }
  // Other content types, or an empty body or header, leave args as an empty object.
  if (!args_text.empty()) {
    auto parsed = parse_limited_json(args_text);
    if (!parsed) {
      reply->send(Reply::failure("invalid args for command `" + text::quoted(req.name) + "`: " + parsed.error()));
      return;
    }
    args = std::move(parsed.value());
  }
  const IpcCaller caller{main_label_, origin_};

  if (PluginRegistry::is_plugin_name(req.name)) {
    if (permission_) {
      if (auto refusal = permission_(caller, req.name)) {
        reply->send(Reply::failure(*refusal));
        return;
      }
    }
    auto handler = plugins_.find(req.name);
    if (!handler) {
      reply->send(Reply::failure(command_not_found(req.name)));
      return;
    }
    PluginCall call{req.name, std::move(args), req.content_type, std::move(req.body), std::move(req.headers), caller,
                    reply};
    (*handler)(call);
    return;
  }
  // The raw body goes to the dispatcher only for octet-stream requests; a JSON body was already
  // parsed into args.
  if (Dispatcher::is_host_command(req.name)) {
    std::optional<std::string> raw;
    if (raw_body) raw = std::move(req.body);
    dispatcher_.handle(req.name, std::move(args), reply, std::move(raw));
    return;
  }
  // A name the dispatcher claims as a host command never reaches the extras, which are looked up
  // only after that check.
  if (auto extra = host_extra_.find(req.name)) {
    PluginCall call{req.name, std::move(args), req.content_type, std::move(req.body), std::move(req.headers), caller,
                    reply};
    (*extra)(call);
    return;
  }
  reply->send(Reply::failure(command_not_found(req.name)));
}

std::optional<std::string> ipc_command_from_path(const std::string& path) {
  const std::string prefix = kIpcPrefix;
  // Query and fragment are cut at whichever of "?" or "#" comes first. The slice keeps the
  // prefix's last character in front of the rest, and substr(1) drops the first character of the
  // cleaned result.
  const std::string clean = path.substr(0, path.find_first_of("?#"));
  if (clean.rfind(prefix, 0) != 0) return std::nullopt;
  return clean_request_path(clean.substr(prefix.size() - 1)).substr(1);
}

std::string make_ipc_token() {
  std::random_device rd;  // the kernel's random source
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Eight draws of four bytes each, written low byte first with two hex digits per byte, give 64
  // characters: 0x12345678 becomes "78563412".
  for (int i = 0; i < 8; ++i) {
    const unsigned v = rd();
    for (int b = 0; b < 4; ++b) {
      out.push_back(hex[(v >> (b * 8 + 4)) & 0xF]);
      out.push_back(hex[(v >> (b * 8)) & 0xF]);
    }
  }
  return out;
}

}  // namespace qm
