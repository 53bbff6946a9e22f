// Window "main" and its web view: persistent website data, the app scheme, the page bridge, and the
// policies the front-end relies on (popups for print pages, outside addresses in the default browser,
// no navigation away from the app origin).
#include "shell/webview_gtk.h"

#include "shell/main_window_gtk.h"

#include "shell/events_gtk.h"
#include "shell/new_window.h"
#include "shell/open_grants.h"
#include "shell/render_device.h"
#include "shell/scheme_gtk.h"
#include "shell/shared_bytes_gtk.h"
#include "shell/web_memory.h"
#include "shell/webview_dirs.h"

namespace qm::shell {

namespace {

bool is_app_uri(const Shell& shell, const char* uri) {
  return uri != nullptr && g_str_has_prefix(uri, (shell.config.origin() + "/").c_str());
}

WebKitWebsiteDataManager* make_data_manager(const Shell& shell) {
  auto dirs = webview_dirs(shell.config.identifier);
  if (!dirs) {
    // No HOME: nothing persistent can be placed; WebKit picks its own default folders.
    return webkit_website_data_manager_new(nullptr);
  }
  const std::string data = dirs->data.string(), cache = dirs->cache.string();
  return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
                                         "origin-storage-ratio", 0.5, "total-storage-ratio", 0.8, nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data);
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

// Every view of ours (the main one and its popups) follows the same window and navigation rules.
void apply_view_policies(Shell& shell, WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
}

// Sends an outside web address to the system's default browser; says whether the request is done
// with (true: no window of ours opens).
bool divert_new_window(Shell& shell, const char* uri) {
  switch (new_window_target(uri != nullptr ? uri : "", shell.config.origin())) {
    case NewWindowTarget::Popup:
      return false;
    case NewWindowTarget::DefaultBrowser:
      if (shell.open_external) shell.open_external(uri);
      return true;
    case NewWindowTarget::Refused:
      return true;
  }
  return true;
}

// window.open: outside web addresses go to the default browser (the page gets null back); a blank
// window or an app page opens in a popup related to the opener (print pages write into it).
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (divert_new_window(shell, uri)) return nullptr;
  GtkWidget* popup = webkit_web_view_new_with_related_view(view);
  apply_view_policies(shell, WEBKIT_WEB_VIEW(popup));
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 900, 700);
  gtk_container_add(GTK_CONTAINER(win), popup);
  // the window is titled after its page, as a print dialog or the desktop's window list shows it
  g_object_bind_property(popup, "title", win, "title", G_BINDING_DEFAULT);
  g_signal_connect_swapped(popup, "ready-to-show", G_CALLBACK(gtk_widget_show_all), win);
  g_signal_connect_swapped(popup, "close", G_CALLBACK(gtk_widget_destroy), win);
  return popup;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // a link or form aimed at a new window: the same rule as window.open
    if (!divert_new_window(shell, uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // No view leaves the app origin (a dropped file or a plain link would navigate it).
  if (webkit_navigation_action_is_redirect(action) == FALSE && !is_app_uri(shell, uri) &&
      g_strcmp0(uri, "about:blank") != 0) {
#ifdef QM_TEST_HOOKS
    if (shell.options.automation) return FALSE;  // the desktop tests load foreign pages on purpose
#endif
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// Files dragged onto the window from another program become readable by the book commands, like files
// chosen in the open dialog (the page imports them by path; HTML books read the images beside them).
// A drag that starts inside the window carries a URI list the page wrote itself: it grants nothing.
void on_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer) {
  if (gtk_drag_get_source_widget(context) != nullptr) return;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return;
  for (gchar** u = uris; *u != nullptr; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path != nullptr) OpenGrants::session().grant(path);
    g_free(path);
  }
  g_strfreev(uris);
}

void apply_settings(WebKitSettings* s) {
  webkit_settings_set_javascript_can_open_windows_automatically(s, TRUE);
  // Without a GPU the page is painted on the CPU rather than composited through GL emulated on the CPU
  // (llvmpipe): there a newly shown view's first frame waited for LLVM to compile the compositor's shaders,
  // a few hundred milliseconds for a book's first page, and the CPU canvas draws pages and PDF pages faster.
  if (gl_is_software_only()) {
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_2d_canvas_acceleration(s, FALSE);
  }
  webkit_settings_set_enable_developer_extras(s,
#ifdef NDEBUG
                                              FALSE
#else
                                              TRUE
#endif
  );
#ifdef QM_TEST_HOOKS
  webkit_settings_set_enable_write_console_messages_to_stdout(s, TRUE);
#endif
}

void set_window_icon(GtkWindow* window, const WindowIcon& icon) {
  GdkPixbuf* pix = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                            icon.width * 4, nullptr, nullptr);
  gtk_window_set_default_icon(pix);
  gtk_window_set_icon(window, pix);
  g_object_unref(pix);
}

}  // namespace

void create_main_window(Shell& shell) {
  const auto& cfg = shell.config;
  WebKitWebsiteDataManager* data_manager = make_data_manager(shell);
  const WebMemoryPolicy memory = web_memory_policy(physical_memory_bytes());
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, memory.limit_mib);
  webkit_memory_pressure_settings_set_poll_interval(pressure, memory.poll_seconds);
  shell.context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data_manager);
  register_app_scheme(shell);
  load_shared_bytes_extension(shell);
  if (shell.options.automation) enable_automation(shell);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string allow = cfg.origin() + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* bridge =
      webkit_user_script_new(shell.bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  WebKitSettings* settings = webkit_settings_new();
  apply_settings(settings);
  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context,
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation", shell.options.automation ? TRUE : FALSE,
                                            nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  apply_view_policies(shell, shell.view);
  g_signal_connect(shell.view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);
  serve_shared_bytes(shell);

  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  shell.window = GTK_WINDOW(win);
  gtk_window_set_title(shell.window, cfg.window.title.c_str());
  gtk_window_set_default_size(shell.window, cfg.window.width, cfg.window.height);
  GdkGeometry hints{};
  hints.min_width = cfg.window.min_width;
  hints.min_height = cfg.window.min_height;
  gtk_window_set_geometry_hints(shell.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(shell.window, cfg.window.resizable);
  gtk_window_set_decorated(shell.window, cfg.window.decorated);
  if (cfg.window.center) gtk_window_set_position(shell.window, GTK_WIN_POS_CENTER);
  if (cfg.icon != nullptr) set_window_icon(shell.window, *cfg.icon);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(shell.view));
  restore_window_state(shell);
  track_window_state(shell);
  gtk_widget_show_all(win);
}

void load_app_page(Shell& shell) {
  // Every start begins without service-worker registrations and cached responses: cleared through
  // the data manager too (the folders removed at start-up are only the part we know by name). The page
  // loads when the clearing has finished, whatever its outcome.
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(shell.context);
  const auto kinds = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS |
                                                         WEBKIT_WEBSITE_DATA_DOM_CACHE);
  webkit_website_data_manager_clear(
      data, kinds, 0, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer p) {
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
        auto& shell = *static_cast<Shell*>(p);
#ifdef QM_DEV_SERVER
        webkit_web_view_load_uri(shell.view, shell.config.dev_url.c_str());
#else
        webkit_web_view_load_uri(shell.view, shell.config.page_url().c_str());
#endif
      },
      &shell);
}

}  // namespace qm::shell
