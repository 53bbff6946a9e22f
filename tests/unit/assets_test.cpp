// The embedded front-end: lookup and fallbacks, content types, the CSP header, Brotli round trips.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>

#include "lib/app_config.h"
#include "shell/asset_server.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> brotli(const std::string& s) {
  std::size_t n = BrotliEncoderMaxCompressedSize(s.size()) + 16;
  std::vector<unsigned char> out(n);
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                                    reinterpret_cast<const uint8_t*>(s.data()), &n, out.data()));
  out.resize(n);
  return out;
}

// A small table of its own, so the fallbacks are checked against known keys.
struct Table {
  std::vector<std::pair<std::string, std::string>> files = {
      {"/index.html", "<!doctype html><div id=root></div>"},
      {"/assets/app-1.js", "export const x = 1;"},
      {"/assets/pdf.worker-2.mjs", "self.onmessage = () => {};"},
      {"/assets/sql-3.wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/docs.html", "<p>docs</p>"},
      {"/guide/index.html", "<p>guide</p>"},
      {"/a b.txt", "spaced"},
      {"/icons/icon.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x7f')},
      {"/empty.css", ""},
  };
  std::vector<std::vector<unsigned char>> packed;
  std::vector<qm::assets::EmbeddedAsset> entries;
  Table() {
    for (const auto& [k, v] : files) packed.push_back(brotli(v));
    for (std::size_t i = 0; i < files.size(); ++i) {
      entries.push_back({files[i].first.c_str(), packed[i].data(), packed[i].size(), files[i].second.size()});
    }
  }
};

std::string body(const qm::HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

TEST(AssetServer, LooksUpWithFallbacksTypesAndTheCspOnHtmlOnly) {
  Table t;
  qm::AssetServer server(t.entries, "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self'",
                         {"sha256-abc="});
  struct Row {
    const char* path;
    const char* key;
    const char* type;
  } rows[] = {
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/reader/x?y=1", "/index.html", "text/html"},
      {"/?panel=account", "/index.html", "text/html"},
      {"/index.html#top", "/index.html", "text/html"},
      {"/assets/app-1.js?v=4", "/assets/app-1.js", "text/javascript"},
      {"/assets/pdf.worker-2.mjs", "/assets/pdf.worker-2.mjs", "text/javascript"},
      {"/assets/sql-3.wasm", "/assets/sql-3.wasm", "application/wasm"},
      {"/docs", "/docs.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/guide/", "/guide/index.html", "text/html"},
      {"/a%20b.txt", "/a b.txt", "text/plain"},
      {"/icons/icon.png", "/icons/icon.png", "image/png"},
      {"/empty.css", "/empty.css", "text/css"},
      {"/assets/missing.js", "/index.html", "text/html"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(server.resolve(row.path), row.key);
    const auto r = server.serve(row.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, row.type);
    for (const auto& [k, v] : t.files) {
      if (k == row.key) EXPECT_EQ(body(r), v);
    }
    const auto* csp = r.header("content-security-policy");
    if (std::string(row.type) == "text/html") {
      ASSERT_NE(csp, nullptr);
      EXPECT_EQ(*csp, "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-abc='; img-src 'self'");
    } else {
      EXPECT_EQ(csp, nullptr);
    }
  }
}

TEST(AssetServer, ContentTypesByExtension) {
  const std::pair<const char*, const char*> rows[] = {
      {"/a.json", "application/json"},         {"/manifest.webmanifest", "application/manifest+json"},
      {"/a.svg", "image/svg+xml"},             {"/f.woff2", "font/woff2"},
      {"/favicon.ico", "image/x-icon"},        {"/s.pdf", "application/pdf"},
      {"/X.JS", "text/javascript"},            {"/noext", "application/octet-stream"},
      {"/a.bin", "application/octet-stream"}, {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& [key, type] : rows) EXPECT_EQ(qm::content_type_for(key), type) << key;
}

TEST(AssetServer, NothingToServeWithoutAnIndex) {
  qm::AssetServer server({}, "default-src 'self'");
  EXPECT_EQ(server.serve("/").status, 404);
}

TEST(AssetServer, CorruptStreamIsReported) {
  const unsigned char junk[] = {1, 2, 3, 4};
  EXPECT_THROW(qm::brotli_decode(junk, sizeof junk, 10), std::runtime_error);
}

// Every file of the front-end build comes back byte-identical with its type.
TEST(EmbeddedAssets, EveryBuiltFileRoundTrips) {
  const fs::path root = qm::assets::kEmbeddedAssetSource;
  ASSERT_TRUE(fs::is_directory(root)) << root;
  const auto config = qm::build_context();
  qm::AssetServer server(std::span(qm::assets::kEmbeddedAssets, qm::assets::kEmbeddedAssetCount), config.csp);
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + fs::relative(e.path(), root).generic_string();
    SCOPED_TRACE(key);
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(server.resolve(key), key);
    const auto r = server.serve(key);
    EXPECT_EQ(r.body, want);
    EXPECT_EQ(r.content_type, qm::content_type_for(key));
    EXPECT_EQ(r.header("Content-Security-Policy") != nullptr, r.content_type == "text/html");
  }
  EXPECT_GE(files, 1u);
  EXPECT_EQ(*server.serve("/library/deep/link?x=1").header("Content-Security-Policy"), config.csp);
}

}  // namespace
