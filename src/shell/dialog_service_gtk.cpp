/*
 * Shows the desktop's file choosers and message boxes for a DialogService and hands each answer to
 * a callback instead of returning it. open and save build a GtkFileChooserNative, add filters and
 * a starting place, then run connects the response handler. That handler turns the choice into a
 * list of paths, which is empty when the dialog is dismissed, and save reduces the list to its
 * first path. message and alert_now show a modal box and report whether OK was pressed, while
 * confirm_now blocks until answered. The parent window is fetched through parent_ each time a
 * dialog opens.
 */
#include "shell/dialog_service_gtk.h"

#include <filesystem>

namespace qm::shell {

namespace {

namespace fs = std::filesystem;

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // Each extension gives two patterns, as written and in ASCII upper case: "pdf" adds "*.pdf"
      // and "*.PDF", while "*" stays "*" and matches every name.
      const std::string pattern = ext == "*" ? "*" : "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
      // Patterns are case-sensitive on Linux: "*.PDF" too.
      gchar* upper = g_ascii_strup(pattern.c_str(), -1);
      gtk_file_filter_add_pattern(filter, upper);
      g_free(upper);
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes ownership
  }
}

// defaultPath: an existing folder opens there; otherwise its folder (when it exists) and, for
// saving, its file name as the suggestion.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path, bool saving) {
  if (default_path.empty()) return;
  const fs::path p(default_path);
  // A path that cannot be examined leaves ec set and counts as not a folder. Example:
  // "/h/u/notes/a.md" with an existing notes folder opens in notes and, when saving, proposes
  // "a.md".
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
  }
  if (saving && p.has_filename()) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
}

// Carries the chooser's callback on the heap as signal user data; on_chooser_response takes
// ownership and deletes it after the one response.
struct ChooserJob {
  std::function<void(std::vector<std::string>)> done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The list and every name in it belong to the caller: each name is copied into paths and
    // freed, then the list itself is freed.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* l = files; l != nullptr; l = l->next) {
      paths.emplace_back(static_cast<char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(files);
  }
  // The reference from gtk_file_chooser_native_new is dropped before done runs; paths already hold
  // copies.
  g_object_unref(dialog);
  job->done(std::move(paths));
}

// Info and any value outside the listed kinds fall through to the information icon.
GtkMessageType message_type(MessageKind k) {
  switch (k) {
    case MessageKind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::Error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// A message box with OK (and Cancel when a label is given). Not shown yet.
GtkWidget* message_box(GtkWindow* parent, const MessageDialogOptions& o) {
  // With a title, the title is the primary text and the message the secondary text; without one
  // the message is primary and the window gets a fixed title. Cancel is added before OK, and OK is
  // the default response, so Enter answers it.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(o.kind), GTK_BUTTONS_NONE,
                                          "%s", o.title.empty() ? o.message.c_str() : o.title.c_str());
  if (!o.title.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", o.message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), o.title.empty() ? "Quillmar" : o.title.c_str());
  if (!o.cancel_label.empty()) gtk_dialog_add_button(GTK_DIALOG(box), o.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), o.ok_label.empty() ? "确定" : o.ok_label.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return box;
}

class GtkDialogService : public DialogService {
 public:
  explicit GtkDialogService(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  void open(const OpenDialogOptions& o, std::function<void(std::vector<std::string>)> done) override {
    const auto action = o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(o.title.empty() ? nullptr : o.title.c_str(), parent_(), action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    if (!o.directory) add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, false);
    run(dialog, std::move(done));
  }

  void save(const SaveDialogOptions& o, std::function<void(std::optional<std::string>)> done) override {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(o.title.empty() ? nullptr : o.title.c_str(), parent_(),
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, o.filters);
    apply_default_path(chooser, o.default_path, true);
    run(dialog, [done = std::move(done)](std::vector<std::string> paths) {
      // A dismissed chooser yields no paths, hence nullopt; otherwise only the first path counts.
      done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
    });
  }

  void message(const MessageDialogOptions& o, std::function<void(bool)> done) override {
    GtkWidget* box = message_box(parent_(), o);
    // The callback is moved to the heap for the signal's user data; the handler wraps it in
    // unique_ptr so it is deleted after the single response.
    auto* job = new std::function<void(bool)>(std::move(done));
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                       std::unique_ptr<std::function<void(bool)>> cb(static_cast<std::function<void(bool)>*>(data));
                       // The box is destroyed before the callback runs; any response other than
                       // OK, such as Cancel or closing the window, reports false.
                       gtk_widget_destroy(GTK_WIDGET(d));
                       (*cb)(response == GTK_RESPONSE_OK);
                     }),
                     job);
    gtk_window_set_modal(GTK_WINDOW(box), TRUE);
    gtk_widget_show(box);
  }

  bool confirm_now(const std::string& text) override {
    MessageDialogOptions o;
    o.message = text;
    o.kind = MessageKind::Warning;
    o.cancel_label = "取消";
    GtkWidget* box = message_box(parent_(), o);
    // gtk_dialog_run spins a nested main loop, so the response is read before the widget is
    // destroyed.
    const gint response = gtk_dialog_run(GTK_DIALOG(box));  // modal: the page's script waits
    gtk_widget_destroy(box);
    return response == GTK_RESPONSE_OK;
  }

  void alert_now(const std::string& text) override {
    MessageDialogOptions o;
    o.message = text;
    message(o, [](bool) {});  // shown; the page goes on at once
  }

 private:
  void run(GtkFileChooserNative* dialog, std::function<void(std::vector<std::string>)> done) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // The ChooserJob is freed only inside on_chooser_response, after the dialog's response.
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), new ChooserJob{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  std::function<GtkWindow*()> parent_;
};

}  // namespace

std::shared_ptr<DialogService> make_gtk_dialog_service(std::function<GtkWindow*()> parent) {
  return std::make_shared<GtkDialogService>(std::move(parent));
}

}  // namespace qm::shell
