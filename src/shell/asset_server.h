// Serves the embedded front-end on the app origin: lookup with fallbacks, Brotli decoding, content
// types, and the content security policy on HTML answers.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/embedded_assets.h"

namespace qm {

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::vector<std::uint8_t> body;

  const std::string* header(std::string_view name) const;
};

class AssetServer {
 public:
  // `script_sources` are extra "script-src" entries (hashes of the scripts the shell injects).
  AssetServer(std::span<const assets::EmbeddedAsset> table, std::string csp, std::vector<std::string> script_sources = {});

  // GET of a path on the app origin ("/", "/reader/x?y=1", "/assets/index-abc.js").
  HttpResponse serve(std::string_view path) const;
  // The key a request path resolves to, or empty when not even "/index.html" exists.
  std::string resolve(std::string_view path) const;
  // The policy sent with HTML answers.
  const std::string& page_csp() const { return page_csp_; }

 private:
  std::unordered_map<std::string_view, const assets::EmbeddedAsset*> by_key_;
  std::string page_csp_;
};

// The content type served for a key, from its extension.
std::string content_type_for(std::string_view key);
// "?query" and "#fragment" removed, then percent-decoded.
std::string clean_request_path(std::string_view path);
// Every "%XY" (two hexadecimal digits) becomes its byte; anything else is kept.
std::string percent_decode(std::string_view s);
// The policy with `script_sources` appended to its "script-src" directive.
std::string extend_script_src(const std::string& csp, const std::vector<std::string>& script_sources);
// Decompresses one Brotli stream of a known size; throws std::runtime_error on corrupt data.
std::vector<std::uint8_t> brotli_decode(const unsigned char* data, std::size_t size, std::size_t raw_size);

}  // namespace qm
