/*
 * Detects a tray host, builds the shared menu, and creates either an AppIndicator item or a
 * GtkStatusIcon, whose button events it forwards to the tray controller. build_tray runs in order:
 * choose the backend, build the menu, copy the default window icon, hand both to the backend, then
 * drop its own reference to the copy. The default window icon therefore has to be set before it
 * runs. Whatever backend succeeded is kept in a process-wide record that tray_status reads.
 */
#include "tray/tray_gtk.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdlib>
#include <filesystem>

namespace qm::tray {
namespace {

enum class Backend { AppIndicator, StatusIcon, Missing };

// Whether a StatusNotifier host is listening on the session bus. No bus is started for the check.
bool has_status_notifier_host() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An unset or empty address returns false before g_bus_get_sync is reached.
  if (address == nullptr || *address == '\0') return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  // Asks the bus daemon whether the watcher name has an owner; the 500 ms timeout bounds the wait
  // at startup, and any error or timeout leaves owned FALSE.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 500,
      nullptr, &error);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_object_unref(bus);
  return owned;
}

// Whether an XEmbed system tray manages this screen.
bool has_xembed_tray() {
  GdkDisplay* display = gdk_display_get_default();
  // Wayland and other non-X11 displays have no XEmbed tray.
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  // The selection is per screen, e.g. "_NET_SYSTEM_TRAY_S0" for screen 0; a non-zero owner window
  // means a tray manager holds it.
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  return XGetSelectionOwner(xdisplay, XInternAtom(xdisplay, selection.c_str(), False)) != 0;
}

Backend choose_backend() {
  // StatusNotifier is preferred when both kinds of tray are present.
  if (has_status_notifier_host()) return Backend::AppIndicator;
  if (has_xembed_tray()) return Backend::StatusIcon;
  return Backend::Missing;
}

GtkWidget* build_menu(AppControl& app) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : kMenu) {
    GtkWidget* w = gtk_menu_item_new_with_label(item.text);
    // The id points into the static kMenu table, so it stays valid; the handler reads it back from
    // the widget because a capture-free lambda (converted by unary +) cannot hold it.
    g_object_set_data(G_OBJECT(w), "qm-menu-id", const_cast<char*>(item.id));
    g_signal_connect(w, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer data) {
                       const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "qm-menu-id"));
                       on_tray_menu_event(*static_cast<AppControl*>(data), id);
                     }),
                     &app);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
  }
  gtk_widget_show_all(menu);
  g_object_ref_sink(menu);  // kept for the life of the process, like the icon
  return menu;
}

GdkPixbuf* default_icon_copy() {
  GList* icons = gtk_window_get_default_icon_list();
  // Takes only the first default icon and returns null when none is set, in which case both
  // backends use a generic icon name; freeing the list does not free its pixbufs.
  GdkPixbuf* copy = icons != nullptr ? gdk_pixbuf_copy(GDK_PIXBUF(icons->data)) : nullptr;
  g_list_free(icons);
  return copy;
}

struct StatusIconTray {
  AppControl* app;
  GtkWidget* menu;
};

// The one tray of the process.
struct Built {
  Backend backend = Backend::Missing;
  GtkStatusIcon* icon = nullptr;
};
Built& built() {
  static Built b;
  return b;
}

gboolean on_status_press(GtkStatusIcon*, GdkEventButton* e, gpointer data) {
  auto* tray = static_cast<StatusIconTray*>(data);
  // Each click of a double-click also arrives as a plain press first, so that press has already
  // been forwarded; the double press is reported as a left double-click, which the controller
  // ignores.
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) {
    on_tray_icon_event(*tray->app, {IconEvent::Kind::DoubleClick, Button::Left, ButtonState::Down});
    return TRUE;
  }
  // Button 1 is left and 3 is right; button 2 and any extra buttons all count as middle.
  const Button button = e->button == 1 ? Button::Left : e->button == 3 ? Button::Right : Button::Middle;
  on_tray_icon_event(*tray->app, {IconEvent::Kind::Click, button, ButtonState::Down});
  if (button == Button::Right) {
    // The menu opens on the right press itself, positioned from this event.
    gtk_menu_popup_at_pointer(GTK_MENU(tray->menu), reinterpret_cast<GdkEvent*>(e));
  }
  return TRUE;  // no default "activate" or "popup-menu": the controller decides
}

gboolean on_status_release(GtkStatusIcon*, GdkEventButton* e, gpointer data) {
  auto* tray = static_cast<StatusIconTray*>(data);
  const Button button = e->button == 1 ? Button::Left : e->button == 3 ? Button::Right : Button::Middle;
  on_tray_icon_event(*tray->app, {IconEvent::Kind::Click, button, ButtonState::Up});
  return TRUE;
}

std::optional<std::string> build_status_icon(AppControl& app, GtkWidget* menu, GdkPixbuf* image) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = image != nullptr ? gtk_status_icon_new_from_pixbuf(image)
                                         : gtk_status_icon_new_from_icon_name("application-x-executable");
  if (icon == nullptr) return "the status icon could not be created";
  gtk_status_icon_set_name(icon, kTrayId);
  gtk_status_icon_set_title(icon, kTooltip);
  gtk_status_icon_set_tooltip_text(icon, kTooltip);
  // Allocated once and kept for the life of the process, like the icon whose handlers use it.
  auto* tray = new StatusIconTray{&app, menu};
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_status_press), tray);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_status_release), tray);
  gtk_status_icon_set_visible(icon, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  built().icon = icon;
  return std::nullopt;
}

// AppIndicator takes its image from a file: the window icon is written to the user's cache folder.
std::optional<std::string> build_app_indicator(GtkWidget* menu, GdkPixbuf* image) {
  const char* cache = g_get_user_cache_dir();
  const auto dir = std::filesystem::path(cache != nullptr ? cache : "/tmp") / "quillmar" / "tray";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const char* icon_name = "application-x-executable";
  if (image != nullptr) {
    GError* error = nullptr;
    // The indicator looks icon names up in `dir`, so saving "quillmar-tray.png" there makes the
    // name "quillmar-tray" resolve; if there is no image or the save fails, the generic name
    // stays.
    if (gdk_pixbuf_save(image, (dir / "quillmar-tray.png").c_str(), "png", &error, nullptr)) {
      icon_name = "quillmar-tray";
    }
    g_clear_error(&error);
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  AppIndicator* indicator =
      app_indicator_new_with_path(kTrayId, icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, dir.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (indicator == nullptr) return "the status notifier item could not be created";
  app_indicator_set_title(indicator, kTooltip);
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> build_tray(AppControl& app) {
  const Backend backend = choose_backend();
  if (backend == Backend::Missing) return std::string("no system tray is available (no StatusNotifier host, no XEmbed tray)");
  GtkWidget* menu = build_menu(app);
  GdkPixbuf* image = default_icon_copy();
  auto failure = backend == Backend::AppIndicator ? build_app_indicator(menu, image) : build_status_icon(app, menu, image);
  if (image != nullptr) g_object_unref(image);  // the icon keeps its own reference
  // The backend is recorded only on success, so after a failure tray_status reports an empty
  // backend.
  if (!failure) built().backend = backend;
  return failure;
}

TrayStatus tray_status() {
  TrayStatus s;
  switch (built().backend) {
    case Backend::AppIndicator:
      s.backend = "appindicator";
      break;
    case Backend::StatusIcon: {
      s.backend = "statusicon";
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      s.embedded = gtk_status_icon_is_embedded(built().icon);
      GdkRectangle area{};
      if (gtk_status_icon_get_geometry(built().icon, nullptr, &area, nullptr)) {
        s.x = area.x;
        s.y = area.y;
        s.width = area.width;
        s.height = area.height;
      }
      G_GNUC_END_IGNORE_DEPRECATIONS
      break;
    }
    case Backend::Missing:
      break;
  }
  return s;
}

}  // namespace qm::tray
