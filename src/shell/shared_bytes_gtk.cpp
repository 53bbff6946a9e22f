/*
 * Serves ticket redemptions from the page's web process. The user-message handler accepts only
 * messages from the shell's own view at the app origin. It takes the ticket's memory file once and
 * replies with its descriptor, offset and size, or with a refusal reason.
 * load_shared_bytes_extension points the context at the web extension beside the executable and
 * passes it the origin.
 */
#include "shell/shared_bytes_gtk.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shell/shared_bytes.h"

namespace qm::shell {

namespace {

std::filesystem::path extension_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Empty when the executable's path cannot be read, which makes load_shared_bytes_extension do
  // nothing.
  return ec ? std::filesystem::path() : exe.parent_path() / "webext";
}

#ifdef QM_TEST_HOOKS
// Test hook: a file cut to a size when the next ticket is redeemed, as if it shrank between the
// command and the page's collection of its bytes.
struct Shrink {
  std::string path;
  off_t size;
};
std::optional<Shrink> g_shrink_on_take;
#endif

void refuse(WebKitUserMessage* message, const char* reason) {
  webkit_user_message_send_reply(message, webkit_user_message_new(kNoBytesMessage, g_variant_new("(s)", reason)));
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  // Other messages return FALSE so that further handlers still see them.
  if (g_strcmp0(webkit_user_message_get_name(message), kTakeBytesMessage) != 0) return FALSE;
  auto& shell = *static_cast<Shell*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  // The trailing slash stops a longer host that merely begins with the origin from matching.
  if (view != shell.view || uri == nullptr || !g_str_has_prefix(uri, (shell.config.origin() + "/").c_str())) {
    refuse(message, "refused");
    return TRUE;
  }
  GVariant* params = webkit_user_message_get_parameters(message);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
    refuse(message, "malformed ticket request");
    return TRUE;
  }
  const char* ticket = nullptr;
  // "&s" borrows the string from params, so ticket stays valid only while the message lives.
  g_variant_get(params, "(&s)", &ticket);
  // The ticket is consumed before the descriptor is sent, so a failure below still leaves it
  // unredeemable.
  auto file = shell.shared_bytes->take(ticket);
  if (!file) {
    refuse(message, "unknown or expired ticket");
    return TRUE;
  }
#ifdef QM_TEST_HOOKS
  if (g_shrink_on_take) {
    if (::truncate(g_shrink_on_take->path.c_str(), g_shrink_on_take->size) != 0) g_warning("test shrink failed");
    g_shrink_on_take.reset();
  }
#endif
  GUnixFDList* fds = g_unix_fd_list_new();
  // The list duplicates the descriptor, so the file keeps its own and fds can be unreffed after
  // sending.
  if (g_unix_fd_list_append(fds, file->fd(), nullptr) < 0) {
    g_object_unref(fds);
    refuse(message, "descriptor not passed");
    return TRUE;
  }
  webkit_user_message_send_reply(
      message, webkit_user_message_new_with_fd_list(
                   kBytesMessage, g_variant_new("(tt)", guint64{file->offset()}, guint64{file->size()}), fds));
  g_object_unref(fds);
  return TRUE;
}

}  // namespace

void load_shared_bytes_extension(Shell& shell) {
  const auto dir = extension_dir();
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
  webkit_web_context_set_web_extensions_directory(shell.context, dir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(shell.context,
                                                                 g_variant_new_string(shell.config.origin().c_str()));
}

void serve_shared_bytes(Shell& shell) {
  g_signal_connect(shell.view, "user-message-received", G_CALLBACK(on_user_message), &shell);
#ifdef QM_TEST_HOOKS
  shell.router->add_host_command("__test_shared_bytes", [&shell](PluginCall& call) {
    call.reply->send(Reply::value({{"redeemed", shell.shared_bytes->redeemed()},
                                   {"pending", shell.shared_bytes->pending()}}));
  });
  shell.router->add_host_command("__test_shrink_on_take", [](PluginCall& call) {
    g_shrink_on_take = Shrink{call.args.value("path", ""), call.args.value("size", off_t{0})};
    call.reply->send(Reply::value(nullptr));
  });
#endif
}

}  // namespace qm::shell
