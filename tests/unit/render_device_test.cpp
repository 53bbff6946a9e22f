// Telling software-only GL from a reachable GPU.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/render_device.h"
#include "temp_dir.h"

TEST(RenderDevice, SoftwareOnlyWithoutARenderNodeOrWhenMesaIsToldSo) {
  qm::test::TempDir dri;
  const auto none = dri.path() / "missing";
  EXPECT_TRUE(qm::gl_is_software_only(none, nullptr));
  std::ofstream(dri.path() / "card0");  // a display card alone gives no render node
  EXPECT_TRUE(qm::gl_is_software_only(dri.path(), nullptr));
  std::ofstream(dri.path() / "renderD128");
  EXPECT_FALSE(qm::gl_is_software_only(dri.path(), nullptr));
  for (const char* off : {"", "0", "false", "no"}) EXPECT_FALSE(qm::gl_is_software_only(dri.path(), off)) << off;
  for (const char* on : {"1", "true", "yes"}) EXPECT_TRUE(qm::gl_is_software_only(dri.path(), on)) << on;
}
