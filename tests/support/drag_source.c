// A small window that drags the files named on its command line, as a file manager would: the desktop
// tests press the mouse on it (XTest through xdotool) and move to the Quillmar window to drop them.
// Usage: qm_drag_source X Y FILE... (the window's top-left corner on the screen, 200 x 200 pixels).
#include <gtk/gtk.h>
#include <stdlib.h>

static gchar** uris;

static void on_drag_data_get(GtkWidget* w, GdkDragContext* ctx, GtkSelectionData* data, guint info, guint time,
                             gpointer user) {
  (void)w, (void)ctx, (void)info, (void)time, (void)user;
  gtk_selection_data_set_uris(data, uris);
}

static void on_drag_end(GtkWidget* w, GdkDragContext* ctx, gpointer user) {
  (void)w, (void)ctx, (void)user;
  g_print("drag ended\n");
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    g_printerr("usage: qm_drag_source X Y FILE...\n");
    return 2;
  }
  uris = g_new0(gchar*, argc - 2);
  for (int i = 3; i < argc; i++) {
    uris[i - 3] = g_filename_to_uri(argv[i], NULL, NULL);
    if (uris[i - 3] == NULL) {
      g_printerr("not an absolute path: %s\n", argv[i]);
      return 2;
    }
  }
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "qm-drag-source");
  gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(win), 200, 200);
  gtk_window_move(GTK_WINDOW(win), atoi(argv[1]), atoi(argv[2]));
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(win), box);
  GtkTargetList* targets = gtk_target_list_new(NULL, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_set_target_list(box, targets);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  g_print("ready\n");
  gtk_main();
  return 0;
}
