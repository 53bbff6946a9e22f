// The app origin's scheme handler: GET serves the embedded page, POST /__ipc/<name> goes to the IPC
// router. Runs on the main thread; replies may be finished later (task commands), also on it.
#include "shell/scheme_gtk.h"

#include <cstring>

#include "shell/shared_bytes.h"

namespace qm::shell {

namespace {

// Builds a WebKit response that reads `body` through a memory stream and sends it with the status,
// type and extra headers. The local stream and response references are dropped after finishing.
// The caller keeps its own reference to `body` and must unref it.
void finish(WebKitURISchemeRequest* request, int status, const std::string& type,
            const std::vector<std::pair<std::string, std::string>>& headers, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // With custom headers the type must be in the map too, or fetch() sees none.
  SoupMessageHeaders* map = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(map, "Content-Type", type.c_str());
  for (const auto& [k, v] : headers) soup_message_headers_append(map, k.c_str(), v.c_str());
  webkit_uri_scheme_response_set_http_headers(response, map);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Used for plain error answers, such as the 405 replies, with no extra headers.
void finish_text(WebKitURISchemeRequest* request, int status, const char* text) {
  GBytes* body = g_bytes_new(text, std::strlen(text));
  finish(request, status, "text/plain", {}, body);
  g_bytes_unref(body);
}

// Reads the request body in 64 KiB chunks until end of stream. A read error also stops the loop,
// keeping what was read so far. A request with no body gives an empty string.
std::string read_body(WebKitURISchemeRequest* request) {
  std::string out;
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  if (in == nullptr) return out;
  char buf[64 * 1024];
  for (;;) {
    const gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  g_object_unref(in);
  return out;
}

// Header names are lowercased, so lookups such as "x-qm-token" match whatever case the page sent.
// When a header repeats, the last value wins.
std::map<std::string, std::string> read_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
  if (h == nullptr) return out;
  soup_message_headers_foreach(
      h,
      [](const char* name, const char* value, gpointer data) {
        std::string key = name;
        for (auto& c : key) c = static_cast<char>(g_ascii_tolower(c));
        (*static_cast<std::map<std::string, std::string>*>(data))[key] = value;
      },
      &out);
  return out;
}

void handle_ipc(Shell& shell, WebKitURISchemeRequest* request, std::string name) {
  IpcRequest r;
  r.name = std::move(name);
  r.headers = read_headers(request);
  auto header = [&](const char* key) {
    auto it = r.headers.find(key);
    return it == r.headers.end() ? std::string() : it->second;
  };
  r.token = header("x-qm-token");
  r.origin_header = header("origin");
  r.content_type = header("content-type");
  WebKitWebView* from = webkit_uri_scheme_request_get_web_view(request);
  // True only for requests from the shell's own main view. Requests from any other view, or with
  // no view, are marked false.
  r.from_main_view = from != nullptr && from == shell.view;
  // page_uri stays empty when the view is unknown or has no address.
  if (from != nullptr && webkit_web_view_get_uri(from) != nullptr) r.page_uri = webkit_web_view_get_uri(from);
  r.body = read_body(request);

  g_object_ref(request);  // held until the reply, which may come from a task
  // The router may answer now or later. The reference taken above is dropped once the response is
  // finished.
  shell.router->route(std::move(r), [request](IpcAnswer answer) {
    GBytes* body = nullptr;
    std::string type = "application/json";
    if (answer.reply.kind == Reply::Kind::Bytes) {
      // The reply bytes move into a heap object owned by the GBytes. The free function deletes it
      // when the last reference goes, so the data is never copied.
      auto* bytes = new std::vector<std::uint8_t>(std::move(answer.reply.bytes));
      body = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                        [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes);
      type = "application/octet-stream";
    } else {
      auto* text = new std::string(std::move(answer.reply.json));
      body = g_bytes_new_with_free_func(text->data(), text->size(),
                                        [](gpointer p) { delete static_cast<std::string*>(p); }, text);
      // JSON replies marked shared_bytes are labelled kSharedBytesType instead of
      // application/json.
      if (answer.shared_bytes) type = kSharedBytesType;
    }
    // A request whose page went away is finished into nothing; WebKit drops it.
    finish(request, answer.status, type, {{"Cache-Control", "no-store"}}, body);
    g_bytes_unref(body);
    g_object_unref(request);
  });
}

// A request with no method counts as GET, and one with no path counts as "/".
void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const char* method_c = webkit_uri_scheme_request_get_http_method(request);
  const std::string method = method_c != nullptr ? method_c : "GET";
  const char* path_c = webkit_uri_scheme_request_get_path(request);
  const std::string path = path_c != nullptr ? path_c : "/";

  // IPC paths accept only POST. Any other method gets 405 before the router sees the request.
  if (auto name = ipc_command_from_path(path)) {
    if (method != "POST") return finish_text(request, 405, "method not allowed");
    return handle_ipc(shell, request, std::move(*name));
  }
  // Every other path accepts only GET and HEAD and is answered from the embedded assets.
  if (method != "GET" && method != "HEAD") return finish_text(request, 405, "method not allowed");
  HttpResponse r = shell.assets->serve(path);
  auto* bytes = new std::vector<std::uint8_t>(std::move(r.body));
  GBytes* body = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes);
  finish(request, r.status, r.content_type, r.headers, body);
  g_bytes_unref(body);
}

}  // namespace

// `shell` is passed with no destroy notify, so it must outlive the web context. The scheme is also
// marked secure and CORS-enabled for that context.
void register_app_scheme(Shell& shell) {
  webkit_web_context_register_uri_scheme(shell.context, shell.config.scheme.c_str(), on_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, shell.config.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, shell.config.scheme.c_str());
}

}  // namespace qm::shell
