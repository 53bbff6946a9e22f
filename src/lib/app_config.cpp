/*
 * Fills the AppConfig record from build-time constants in the generated namespace, copying each
 * value once; the window title reuses the product name.
 */
#include "lib/app_config.h"

#include "app_config_values.h"

namespace qm {

AppConfig build_context() {
  namespace g = generated;
  AppConfig c;
  c.product_name = g::kProductName;
  c.version = g::kVersion;
  c.identifier = g::kIdentifier;
  c.authors = g::kAuthors;
  c.description = g::kDescription;
  c.program_name = g::kProgramName;
  c.scheme = g::kScheme;
  c.host = g::kHost;
  c.dev_url = g::kDevUrl;
  c.window.label = g::kWindowLabel;
  c.window.url = g::kWindowUrl;
  c.window.title = g::kProductName;
  c.window.width = g::kWindowWidth;
  c.window.height = g::kWindowHeight;
  c.window.min_width = g::kWindowMinWidth;
  c.window.min_height = g::kWindowMinHeight;
  c.window.center = g::kWindowCenter;
  c.window.drag_drop_enabled = g::kWindowDragDrop;
  // The icon and capability lists are copied element by element from fixed arrays.
  c.icons.assign(std::begin(g::kIcons), std::end(g::kIcons));
  c.capabilities.assign(std::begin(g::kCapabilities), std::end(g::kCapabilities));
  c.csp = g::kCsp;
  c.icon = &kWindowIcon;
  return c;
}

// Reads the identifier constant directly, so it needs no AppConfig to be built first.
const char* app_identifier() { return generated::kIdentifier; }

}  // namespace qm
