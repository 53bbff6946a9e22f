// The web process side of shared-memory byte replies: gives the app page's main frame a function
// window.__qm_take_bytes(ticket, resolve, reject) (the bridge script takes it and removes it from the
// window), which redeems a ticket with the host over the web view's message channel and resolves the
// descriptor it gets back (a sealed memory file, or the book file opened read-only, read from the stated
// offset) as an ArrayBuffer. Built as a module that WebKit loads into every web
// process of the app; it serves no other page or frame.
#include <errno.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <string>

#include "shell/huge_pages.h"
#include "shell/shared_bytes.h"

namespace {

using qm::kBytesMessage;
using qm::kTakeBytesMessage;

WebKitWebExtension* g_extension = nullptr;
std::string g_app_prefix;  // "<app origin>/"

struct Pending {
  JSCValue* resolve;
  JSCValue* reject;
  ~Pending() {
    g_object_unref(resolve);
    g_object_unref(reject);
  }
};

void call(JSCValue* fn, JSCValue* arg) {
  JSCValue* r = jsc_value_function_call(fn, JSC_TYPE_VALUE, arg, G_TYPE_NONE);
  if (r != nullptr) g_object_unref(r);
}

void reject(Pending& p, const std::string& text) {
  JSCValue* v = jsc_value_new_string(jsc_value_get_context(p.reject), text.c_str());
  call(p.reject, v);
  g_object_unref(v);
}

// Reads exactly `size` bytes from `offset` in `fd` into `data`; the failure's text, or empty. A book
// file may have shrunk since the host stated its size: fewer bytes is a failure, never a short reply.
std::string read_exactly(int fd, guint64 offset, guint8* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("read failed: ") + g_strerror(errno);
    if (n == 0) {
      return "read failed: the file holds " + std::to_string(done) + " bytes, not the " + std::to_string(size) +
             " stated (it changed while it was read)";
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// A reply's bytes on their way into a new ArrayBuffer of the page. (JavaScriptCore keeps array buffer
// memory in its own cage, so a mapping of the file cannot itself become the buffer.) The buffer is made
// on the page's thread and filled on a worker thread: a book is tens of MiB, and the first touch of
// fresh memory is most of the cost, which the page's thread (its layout, its painting) need not wait
// for. No script sees the buffer until it is full.
struct Fill {
  Pending* pending;
  JSCValue* buffer;
  guint8* data;
  std::size_t size;
  int fd;
  guint64 offset;
  std::string error;
};

void fill_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* f = static_cast<Fill*>(data);
  qm::prefer_huge_pages(f->data, f->size);
  f->error = read_exactly(f->fd, f->offset, f->data, f->size);
  close(f->fd);
  g_task_return_boolean(task, TRUE);
}

// Back on the page's thread.
void on_filled(GObject*, GAsyncResult*, gpointer data) {
  auto* f = static_cast<Fill*>(data);
  if (f->error.empty()) {
    call(f->pending->resolve, f->buffer);
  } else {
    reject(*f->pending, f->error);
  }
  g_object_unref(f->buffer);
  delete f->pending;
  delete f;
}

// Starts filling a new buffer with the reply's bytes, handing `p` on to the fill; the failure's text
// when it could not start (`p` is still the caller's then).
std::string start_fill(Pending* p, WebKitUserMessage* reply) {
  GVariant* params = webkit_user_message_get_parameters(reply);
  GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(tt)")) || fds == nullptr ||
      g_unix_fd_list_get_length(fds) != 1) {
    return "malformed reply";
  }
  guint64 offset = 0;
  guint64 size = 0;
  g_variant_get(params, "(tt)", &offset, &size);
  JSCContext* ctx = jsc_value_get_context(p->resolve);
  JSCValue* ctor = jsc_context_get_value(ctx, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(ctor, G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE);
  g_object_unref(ctor);
  gsize length = 0;
  guint8* data = buffer != nullptr && jsc_value_is_array_buffer(buffer)
                     ? static_cast<guint8*>(jsc_value_array_buffer_get_data(buffer, &length))
                     : nullptr;
  std::string error;
  int fd = -1;
  if (data == nullptr && size > 0) {
    jsc_context_clear_exception(ctx);  // the RangeError of a buffer too large stays here
    error = "out of memory";
  } else if (length != size) {
    error = "short buffer";
  } else if (fd = g_unix_fd_list_get(fds, 0, nullptr); fd < 0) {
    error = "descriptor lost";
  }
  if (!error.empty()) {
    if (buffer != nullptr) g_object_unref(buffer);
    return error;
  }
  auto* fill = new Fill{p, buffer, data, static_cast<std::size_t>(size), fd, offset, {}};
  GTask* task = g_task_new(nullptr, nullptr, on_filled, fill);
  g_task_set_task_data(task, fill, nullptr);
  g_task_run_in_thread(task, fill_in_thread);
  g_object_unref(task);
  return {};
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Pending*>(data);
  GError* err = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &err);
  if (reply == nullptr) {
    reject(*p, err != nullptr ? err->message : "no reply");
    if (err != nullptr) g_error_free(err);
  } else if (g_strcmp0(webkit_user_message_get_name(reply), kBytesMessage) != 0) {
    const char* reason = "refused";
    GVariant* params = webkit_user_message_get_parameters(reply);
    if (params != nullptr && g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) g_variant_get(params, "(&s)", &reason);
    reject(*p, reason);
  } else if (std::string error = start_fill(p, reply); error.empty()) {
    p = nullptr;  // the fill answers the page
  } else {
    reject(*p, error);
  }
  if (reply != nullptr) g_object_unref(reply);
  delete p;
}

void take_bytes(const char* ticket, JSCValue* resolve, JSCValue* reject_fn, gpointer page_id) {
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, GPOINTER_TO_UINT(page_id));
  if (page == nullptr || ticket == nullptr || !jsc_value_is_function(resolve) || !jsc_value_is_function(reject_fn)) {
    return;
  }
  auto* p = new Pending{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject_fn))};
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kTakeBytesMessage, g_variant_new("(s)", ticket)),
                                       nullptr, on_reply, p);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!webkit_frame_is_main_frame(frame) || uri == nullptr || !g_str_has_prefix(uri, g_app_prefix.c_str())) return;
  JSCContext* ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* fn = jsc_value_new_function(ctx, "__qm_take_bytes", G_CALLBACK(take_bytes),
                                        GUINT_TO_POINTER(webkit_web_page_get_id(page)), nullptr, G_TYPE_NONE, 3,
                                        G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  JSCValue* global = jsc_context_get_global_object(ctx);
  jsc_value_object_set_property(global, "__qm_take_bytes", fn);
  g_object_unref(global);
  g_object_unref(fn);
  g_object_unref(ctx);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                const GVariant* data) {
  auto* origin = const_cast<GVariant*>(data);
  if (origin == nullptr || !g_variant_is_of_type(origin, G_VARIANT_TYPE_STRING)) return;
  g_extension = extension;
  g_app_prefix = std::string(g_variant_get_string(origin, nullptr)) + "/";
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
