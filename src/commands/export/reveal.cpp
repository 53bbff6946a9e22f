/*
 * Shows a file the program wrote, or the user chose, in the desktop's file manager. reveal_with
 * checks the path and whether it may be shown, then asks a FileRevealer. The host revealer talks
 * to org.freedesktop.FileManager1 on the session bus through GDBus, and falls back to spawning
 * xdg-open on the parent folder. The set of written files is shared state guarded by a mutex: the
 * export writers add to it through remember_written, and reveal_with consults it through
 * was_written.
 */
#include "commands/export/reveal.h"

#include <filesystem>
#include <system_error>

#include <gio/gio.h>

#include <mutex>
#include <set>

#include "shell/fs_scope.h"
#include "shell/save_dialog_grants.h"

namespace qm::exporting {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr int kBusTimeoutMs = 1000;

// Asks the bus daemon either NameHasOwner(name), whose reply is a boolean, or
// ListActivatableNames, which takes no argument and returns a list to search; any call error or
// timeout counts as not found.
bool bus_knows(GDBusConnection* bus, const char* method, const char* name) {
  GError* error = nullptr;
  bool has_arg = g_str_equal(method, "NameHasOwner");
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      has_arg ? g_variant_new("(s)", name) : nullptr, has_arg ? G_VARIANT_TYPE("(b)") : G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  bool found = false;
  if (has_arg) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    found = owned;
  } else {
    const gchar** names = nullptr;
    // The ^a&s format borrows the strings from the reply, so only the array is freed, before the
    // reply itself is released.
    g_variant_get(reply, "(^a&s)", &names);
    for (const gchar** n = names; n && *n && !found; ++n) found = g_str_equal(*n, name);
    g_free(names);
  }
  g_variant_unref(reply);
  return found;
}

class GioRevealer final : public FileRevealer {
 public:
  bool show_items(const std::string& uri) override {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      g_clear_error(&error);
      return false;
    }
    // A file manager counts as available when it runs now or when the bus can start it on demand.
    bool available = bus_knows(bus, "NameHasOwner", kFileManagerName) ||
                     bus_knows(bus, "ListActivatableNames", kFileManagerName);
    if (available) {
      GVariantBuilder uris;
      g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&uris, "s", uri.c_str());
      // No callback: the call is sent and nobody waits for the file manager.
      g_dbus_connection_call(bus, kFileManagerName, "/org/freedesktop/FileManager1", kFileManagerName, "ShowItems",
                             g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                             nullptr);
      // Dropping the last reference to the bus may discard a message still queued: send it first.
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    g_object_unref(bus);
    // True means the request was sent, not that a window appeared.
    return available;
  }

  Result<Unit, std::string> open_folder(const std::string& folder) override {
    const gchar* argv[] = {"xdg-open", folder.c_str(), nullptr};
    GError* error = nullptr;
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                          G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL);
    // The spawn returns once xdg-open has started; nothing waits for it to finish or checks its
    // exit code.
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr, nullptr, &error)) {
      std::string message = error ? error->message : "spawn failed";
      g_clear_error(&error);
      return fail(std::move(message));
    }
    return Unit{};
  }
};

}  // namespace

FileRevealer& host_revealer() {
  // One instance, shared by all callers and built on first use.
  static GioRevealer revealer;
  return revealer;
}

namespace {
std::mutex g_written_mu;
// Keyed by the path shell::resolve_path gives, so different spellings of the same file match; a
// path it cannot resolve is neither recorded nor found.
std::set<fs::path> g_written;  // resolved
}  // namespace

void remember_written(const std::string& path) {
  auto resolved = shell::resolve_path(path);
  if (!resolved) return;
  std::lock_guard lock(g_written_mu);
  g_written.insert(*resolved);
}

bool was_written(const std::string& path) {
  auto resolved = shell::resolve_path(path);
  if (!resolved) return false;
  std::lock_guard lock(g_written_mu);
  return g_written.count(*resolved) != 0;
}

void forget_written() {
  std::lock_guard lock(g_written_mu);
  g_written.clear();
}

Result<Unit, std::string> reveal_with(const std::string& path, FileRevealer& revealer) {
  const std::string missing = "文件不存在（可能已被移动或删除）";
  fs::path target(path);
  std::error_code ec;
  // The NUL and relative-path checks come before any file system access; these failures and a
  // missing file all give the same message.
  if (path.find('\0') != std::string::npos || !target.is_absolute()) return fail(missing);
  auto st = fs::status(target, ec);
  if (ec || st.type() == fs::file_type::not_found) return fail(missing);
  // Permission is checked only after existence, so a vanished file reports as missing rather than
  // refused.
  if (!was_written(path) && !shell::SaveDialogGrants::session().contains(path)) {
    return fail(std::string("只能显示本程序保存的文件"));
  }

  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // A path with no URI form skips the file manager and goes straight to opening its folder.
  bool shown = uri && revealer.show_items(uri);
  g_free(uri);
  if (shown) return Unit{};
  // The caller sees the fallback's error, if any.
  return revealer.open_folder(target.parent_path().string());
}

}  // namespace qm::exporting
