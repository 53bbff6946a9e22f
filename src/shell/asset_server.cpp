/*
 * Answers GET requests on the app origin from a table of Brotli-compressed assets built into the
 * program. A request path is cut at its query, percent-decoded and resolved through fallbacks to a
 * table key. The chosen asset is decompressed on every request and given a content type from its
 * extension. HTML answers also carry the policy, whose script-src was extended once in the
 * constructor.
 */
#include "shell/asset_server.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace qm {

const std::string* HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    // Case-insensitive, byte by byte; the first matching pair wins.
    if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return &v;
    }
  }
  return nullptr;
}

std::string content_type_for(std::string_view key) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".pdf", "application/pdf"},
      {".txt", "text/plain"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".map", "application/json"},
  };
  // The extension comes from the final segment only: "/assets/Index-abc.JS" gives ".js", and
  // "/dir.v2/file" has none, so it is served as octet-stream.
  const auto slash = key.rfind('/');
  const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : kTypes) {
      if (e == ext) return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The bounds test makes sure two characters follow "%". "%4" at the end, or "%zz", is copied
    // as it stands.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string clean_request_path(std::string_view path) {
  // The query and fragment are cut before decoding, so an encoded "%3F" stays in the path as "?".
  // A missing leading slash is added: "reader/x" becomes "/reader/x".
  std::string out = percent_decode(path.substr(0, path.find_first_of("?#")));
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

std::string extend_script_src(const std::string& csp, const std::vector<std::string>& script_sources) {
  if (script_sources.empty()) return csp;
  const std::string directive = "script-src ";
  auto start = csp.find(directive);
  // A policy without a script-src directive is returned unchanged.
  if (start == std::string::npos) return csp;
  auto end = csp.find(';', start);
  // script-src as the last directive, with no ";" after it, extends to the end.
  if (end == std::string::npos) end = csp.size();
  std::string extra;
  for (const auto& s : script_sources) extra += " '" + s + "'";
  // "script-src 'self'; img-src *" plus ["sha256-abc"] gives "script-src 'self' 'sha256-abc';
  // img-src *".
  return csp.substr(0, end) + extra + csp.substr(end);
}

std::vector<std::uint8_t> brotli_decode(const unsigned char* data, std::size_t size, std::size_t raw_size) {
  // A stream that decodes to more than raw_size bytes either fills the spare byte or runs out of
  // room; both fail the test below, as does a short one.
  std::vector<std::uint8_t> out(raw_size + 1);  // one spare byte: an oversized stream is caught below
  std::size_t decoded = out.size();
  if (BrotliDecoderDecompress(size, data, &decoded, out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != raw_size) {
    throw std::runtime_error("corrupt embedded asset");
  }
  out.resize(raw_size);
  return out;
}

AssetServer::AssetServer(std::span<const assets::EmbeddedAsset> table, std::string csp,
                         std::vector<std::string> script_sources)
    : page_csp_(extend_script_src(csp, script_sources)) {
  for (const auto& a : table) {
    // The map holds views of the table's key strings and pointers into the table, so the table
    // must outlive the server.
    if (a.key != nullptr) by_key_.emplace(a.key, &a);
  }
}

// "/reader/x?y=1" tries "/reader/x", then "/reader/x.html", then "/reader/x/index.html", and at
// last "/index.html". "/" trims to an empty dir and so tries "/index.html".
std::string AssetServer::resolve(std::string_view request_path) const {
  std::string key = clean_request_path(request_path);
  if (by_key_.count(key)) return key;
  if (by_key_.count(key + ".html")) return key + ".html";
  std::string dir = key;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == "/") dir.clear();
  if (by_key_.count(dir + "/index.html")) return dir + "/index.html";
  if (by_key_.count("/index.html")) return "/index.html";
  return {};
}

HttpResponse AssetServer::serve(std::string_view path) const {
  HttpResponse r;
  const std::string key = resolve(path);
  if (key.empty()) {
    r.status = 404;
    r.content_type = "text/plain";
    static constexpr std::string_view kMsg = "not found";
    r.body.assign(kMsg.begin(), kMsg.end());
    return r;
  }
  const auto* a = by_key_.at(key);
  // A corrupt asset throws from here, out of serve.
  r.body = brotli_decode(a->data, a->size, a->raw_size);
  r.content_type = content_type_for(key);
  // The policy is attached only to HTML answers.
  if (r.content_type == "text/html") r.headers.emplace_back("Content-Security-Policy", page_csp_);
  return r;
}

}  // namespace qm
