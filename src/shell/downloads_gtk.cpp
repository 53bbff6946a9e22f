/*
 * Hooks the web context's downloads. Each new download gets a destination in the Downloads folder
 * from free_download_path, and when it finishes its local path goes to the callback.
 * handle_downloads allocates that callback once, and every download's finished handler shares it.
 */
#include "shell/downloads_gtk.h"

#include "shell/downloads.h"

namespace qm::shell {

namespace {

using Finished = std::function<void(const std::string&)>;

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  const auto path = free_download_path(download_folder(), suggested != nullptr ? suggested : "");
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // Returning TRUE marks the destination as decided; FALSE is returned when the path cannot become
  // a file URI.
  if (uri == nullptr) return FALSE;
  // Overwrite stays off, so a file created at that name in the meantime is not replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_finished(WebKitDownload* download, gpointer data) {
  const auto& finished = *static_cast<Finished*>(data);
  const gchar* uri = webkit_download_get_destination(download);
  if (uri == nullptr || !finished) return;
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (path != nullptr) finished(path);
  g_free(path);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), data);
}

}  // namespace

void handle_downloads(WebKitWebContext* context, Finished finished) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), new Finished(std::move(finished)));
}

}  // namespace qm::shell
