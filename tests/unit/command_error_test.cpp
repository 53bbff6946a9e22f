/*
 * Checks that CommandError's JSON puts the code before the message, and that quotes and
 * backslashes in the message are escaped.
 */
#include <gtest/gtest.h>

#include "lib/command_error.h"

TEST(CommandError, SerialisesCodeThenMessage) {
  EXPECT_EQ((qm::CommandError{10001, "path not found: /x"}.to_json()), R"({"code":10001,"message":"path not found: /x"})");
  EXPECT_EQ((qm::CommandError{10100, "quote \" and \\ backslash"}.to_json()),
            R"({"code":10100,"message":"quote \" and \\ backslash"})");
}
