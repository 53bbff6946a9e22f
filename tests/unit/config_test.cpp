// The build-time application configuration and the content security policy.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "lib/app_config.h"

// The identity, window and icon values that build_context gives the shell.
TEST(AppConfig, IdentityAndWindowValues) {
  const auto c = qm::build_context();
  EXPECT_EQ(c.product_name, "Quillmar");
  EXPECT_EQ(c.identifier, "cn.quillmar.quillmar");  // names the data folders: never change it
  EXPECT_EQ(c.authors, "Quillmar Team");
  EXPECT_EQ(c.description, "Quillmar — 本地离线阅读器");
  EXPECT_EQ(c.program_name, "quillmar");
  EXPECT_EQ(c.page_url(), "quillmar://localhost/index.html");
  EXPECT_EQ(c.dev_url, "http://127.0.0.1:5181/");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.title, "Quillmar");
  EXPECT_EQ(c.window.width, 1200);
  EXPECT_EQ(c.window.height, 800);
  EXPECT_EQ(c.window.min_width, 900);
  EXPECT_EQ(c.window.min_height, 600);
  EXPECT_TRUE(c.window.center);
  EXPECT_FALSE(c.window.drag_drop_enabled);
  EXPECT_TRUE(c.window.resizable && c.window.maximizable && c.window.closable && c.window.decorated && c.window.visible);
  EXPECT_EQ(c.capabilities, (std::vector<std::string>{"default"}));
  EXPECT_EQ(c.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                               "icons/icon.icns", "icons/icon.ico"}));
}

// The version must match the front-end's version.json in the source tree, and is also pinned to a
// literal.
TEST(AppConfig, VersionIsTheFrontEndsVersion) {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/web/version.json");
  const auto v = nlohmann::json::parse(in);
  EXPECT_EQ(qm::build_context().version, v.at("version").get<std::string>());
  EXPECT_EQ(qm::build_context().version, "0.2.64");
}

// 512 × 512 pixels × 4 bytes is 1,048,576. Every fourth byte from index 3 is alpha, and each one
// must be 255.
TEST(AppConfig, WindowIconIsOpaque512SquareRgba) {
  const auto& icon = *qm::build_context().icon;
  EXPECT_EQ(icon.width, 512);
  EXPECT_EQ(icon.height, 512);
  ASSERT_EQ(icon.size, 1048576u);
  for (std::size_t i = 3; i < icon.size; i += 4) ASSERT_EQ(icon.rgba[i], 255) << "pixel " << i / 4;
}

// The policy must match the exact text the front-end needs.
TEST(Csp, ExactPolicyText) {
  const std::string csp = qm::build_context().csp;
  EXPECT_EQ(csp,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; connect-src 'self' ipc: http://ipc.localhost https://openlibrary.org "
            "https://covers.openlibrary.org https: http://localhost:* http://127.0.0.1:*; font-src 'self' data:; "
            "worker-src 'self' blob:; child-src 'self' blob:");
  // Pinning the length catches a stray space that is easy to miss when reading the text above.
  EXPECT_EQ(csp.size(), 336u);
}
