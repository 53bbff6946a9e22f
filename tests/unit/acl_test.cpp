/*
 * Checks the built-in ACL: which commands window "main" may run from its own origin, the exact
 * refusal text, the file-system scope patterns, and how origin_of reduces a URL to its origin.
 */
#include <gtest/gtest.h>

#include "shell/acl.h"

using qm::shell::Acl;

TEST(Acl, GrantsTheCapabilityTableToMainOnOwnOrigin) {
  const Acl& acl = Acl::built_in();
  struct Case {
    const char* window;
    const char* origin;
    const char* command;
    bool granted;
  };
  // The cases cover granted commands from several plugins, refused commands inside granted
  // plugins, whole plugins refused, foreign origins (including one that only extends the host
  // name), another window label and an empty label.
  const Case cases[] = {
      {"main", "quillmar://localhost", "plugin:fs|write_text_file", true},
      {"main", "quillmar://localhost", "plugin:fs|mkdir", true},
      {"main", "quillmar://localhost", "plugin:dialog|save", true},
      {"main", "quillmar://localhost", "plugin:updater|download_and_install", true},
      {"main", "quillmar://localhost", "plugin:process|restart", true},
      {"main", "quillmar://localhost", "plugin:event|listen", true},
      {"main", "quillmar://localhost", "plugin:store|entries", true},
      {"main", "quillmar://localhost", "plugin:window|minimize", true},
      {"main", "quillmar://localhost", "plugin:fs|remove", false},
      {"main", "quillmar://localhost", "plugin:fs|rename", false},
      {"main", "quillmar://localhost", "plugin:window|set_size", false},
      {"main", "quillmar://localhost", "plugin:window-state|save_window_state", false},
      {"main", "quillmar://localhost", "plugin:window-state|restore_state", false},
      {"main", "quillmar://localhost", "plugin:single-instance|anything", false},
      {"main", "quillmar://localhost", "plugin:shell|execute", false},
      {"main", "https://evil.example", "plugin:fs|exists", false},
      {"main", "http://127.0.0.1:5181", "plugin:dialog|open", false},
      {"main", "quillmar://localhost.evil", "plugin:dialog|open", false},
      {"popup", "quillmar://localhost", "plugin:dialog|open", false},
      {"", "quillmar://localhost", "plugin:fs|exists", false},
  };
  for (const auto& c : cases) {
    const auto refusal = acl.check(c.window, c.origin, c.command);
    // Granted means check returns no refusal; the streamed text names the failing case.
    EXPECT_EQ(!refusal.has_value(), c.granted) << c.window << " " << c.origin << " " << c.command;
    if (refusal) {
      // Every refusal, whatever caused it, must have this one exact form.
      EXPECT_EQ(*refusal, std::string("Command ") + c.command + " not allowed by ACL");
    }
  }
}

TEST(Acl, RefusalTextIsExact) {
  EXPECT_EQ(*Acl::built_in().check("main", "quillmar://localhost", "plugin:fs|remove"),
            "Command plugin:fs|remove not allowed by ACL");
}

TEST(Acl, ScopeAndOriginParsing) {
  // Compared as a vector, so the order of the patterns matters too.
  EXPECT_EQ(Acl::built_in().fs_scope_patterns(),
            (std::vector<std::string>{"$APPDATA/**", "$APPLOCALDATA/**", "$HOME/**", "$DOCUMENT/**", "$DOWNLOAD/**",
                                      "$DESKTOP/**"}));
  // Path, query and fragment are dropped and a port is kept, while a URL with user info or without
  // a host gives an empty origin.
  EXPECT_EQ(qm::shell::origin_of("quillmar://localhost/index.html?a#b"), "quillmar://localhost");
  EXPECT_EQ(qm::shell::origin_of("http://127.0.0.1:5181"), "http://127.0.0.1:5181");
  EXPECT_EQ(qm::shell::origin_of("quillmar://user@localhost/"), "");
  EXPECT_EQ(qm::shell::origin_of("about:blank"), "");
}
