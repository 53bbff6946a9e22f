// The page -> host channel. Every POST to "/__ipc/<name>" on the app origin comes here. In order:
// the per-process token, the sender (main view, app origin), then plugin commands (permission check
// first) or host commands (the dispatcher, no permission needed), else "Command <name> not found".
// Whatever thread answers, the transport is finished on the main thread, exactly once. Large byte
// replies to a page that can redeem them become shared-memory tickets (see shared_bytes.h), made on
// the answering thread.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "lib/dispatcher.h"
#include "shell/plugin_registry.h"

namespace qm {

struct IpcRequest {
  std::string token;              // the X-QM-Token header
  bool from_main_view = false;    // sent by the main window's web view
  std::string page_uri;           // that web view's current address
  std::string origin_header;      // the Origin header, empty when absent
  std::string name;               // the command, percent-decoded
  std::string content_type;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
};

class SharedBytes;

// HTTP status of a reply: 200 success, 400 a failure value, 403 refused (wrong token or sender).
struct IpcAnswer {
  int status;
  Reply reply;
  bool shared_bytes = false;  // reply is a ticket {"ticket", "size"} for bytes held in shared memory
};

class IpcRouter {
 public:
  using PostToMain = std::function<void(std::function<void()>)>;
  using Finish = std::function<void(IpcAnswer)>;  // called on the main thread

  IpcRouter(std::string token, std::string app_origin, std::string main_label, Dispatcher& dispatcher,
            PostToMain post_to_main);

  PluginRegistry& plugins() { return plugins_; }
  void set_permission_check(PermissionCheck check) { permission_ = std::move(check); }
  // Host-side commands outside the twelve (test hooks): no permission check, like host commands.
  void add_host_command(const std::string& name, PluginHandler handler);
  // Where large byte replies are parked for the page; without one every reply goes inline.
  void set_shared_bytes(SharedBytes* store) { shared_ = store; }

  // Called on the main thread by the scheme handler.
  void route(IpcRequest request, Finish finish);

  const std::string& token() const { return token_; }

 private:
  bool sender_ok(const IpcRequest& r) const;

  std::string token_;
  std::string origin_;
  std::string main_label_;
  Dispatcher& dispatcher_;
  PostToMain post_to_main_;
  PluginRegistry plugins_;
  PluginRegistry host_extra_;
  PermissionCheck permission_;
  SharedBytes* shared_ = nullptr;
};

// Percent-decodes the command part of "/__ipc/<name>"; empty optional when the path is not under it.
std::optional<std::string> ipc_command_from_path(const std::string& path);
inline constexpr const char* kIpcPrefix = "/__ipc/";
// With a raw binary body (application/octet-stream) the other arguments travel in this header, as
// percent-encoded JSON; the body is the command's byte argument (`data`).
inline constexpr const char* kArgsHeader = "x-qm-args";

// A fresh random token (hex) for this process.
std::string make_ipc_token();

}  // namespace qm
