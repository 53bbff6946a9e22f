/*
 * Checks CommandError's JSON form, and that data_dir is a dot-folder directly under HOME.
 */
#include <gtest/gtest.h>

#include "lib/command_error.h"

TEST(CommandError, SerialisesCodeThenMessage) {
  EXPECT_EQ((qm::CommandError{10001, "path not found: /x"}.to_json()), R"({"code":10001,"message":"path not found: /x"})");
  EXPECT_EQ((qm::CommandError{10100, "quote \" and \\ backslash"}.to_json()),
            R"({"code":10100,"message":"quote \" and \\ backslash"})");
}

#include <cstdlib>

#include "lib/data_dir.h"

TEST(DataDir, LivesUnderHome) {
  const char* old = std::getenv("HOME");
  std::string saved = old ? old : "";
  setenv("HOME", "/tmp/qm-home-test", 1);
  EXPECT_EQ(qm::data_dir(), std::filesystem::path("/tmp/qm-home-test/.quillmar"));
  // HOME is restored afterwards, or removed again if it was unset, so later tests see the
  // environment they started with.
  if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
}
