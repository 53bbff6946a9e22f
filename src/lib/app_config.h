// The application configuration: one immutable record, fixed when the program is built
// (config/app.json, config/csp.txt, web/version.json). Nothing is read from disk or the environment.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qm {

struct WindowConfig {
  std::string label;  // "main"
  std::string url;    // the page, relative to the app origin
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool center = true;
  bool drag_drop_enabled = false;
  // Shell defaults, kept explicit so the window code reads them from one place.
  bool resizable = true, maximizable = true, minimizable = true, closable = true, decorated = true;
  bool visible = true, focused = true, fullscreen = false, maximized = false;
};

struct WindowIcon {
  int width, height;
  const unsigned char* rgba;  // width * height * 4 bytes, row-major, no padding
  std::size_t size;
};
extern const WindowIcon kWindowIcon;

struct AppConfig {
  std::string product_name;  // also the window title and the package name
  std::string version;
  std::string identifier;    // reverse-domain; names the per-user data folders; never changes
  std::string authors;
  std::string description;
  std::string program_name;
  std::string scheme;        // "quillmar"
  std::string host;          // "localhost"
  std::string dev_url;       // the development server (development builds only)
  WindowConfig window;
  std::vector<std::string> icons;
  std::vector<std::string> capabilities;
  std::string csp;
  const WindowIcon* icon = nullptr;

  std::string origin() const { return scheme + "://" + host; }      // "quillmar://localhost"
  std::string page_url() const { return origin() + "/" + window.url; }
};

// Builds the record. Start-up calls it once, on a thread with an 8 MiB stack.
AppConfig build_context();

// The application identifier alone, for what runs before the configuration is built.
const char* app_identifier();

}  // namespace qm
