// Where window.open and new-window links go.
#include <gtest/gtest.h>

#include "shell/new_window.h"

using qm::shell::new_window_target;
using qm::shell::NewWindowTarget;

// Each row pins one URI to a target, with the app origin passed as the second argument. The scheme
// match ignores case. A host that only begins with the app host is refused, and so is the bare
// origin with no path.
TEST(NewWindow, WebAddressesGoToTheBrowserBlankAndAppPagesToAPopupTheRestNowhere) {
  const struct {
    const char* uri;
    NewWindowTarget want;
  } cases[] = {
      {"", NewWindowTarget::Popup},
      {"about:blank", NewWindowTarget::Popup},
      {"quillmar://localhost/print.html", NewWindowTarget::Popup},
      {"blob:quillmar://localhost/0f2c-11", NewWindowTarget::Refused},
      {"https://example.org/a?b=1#c", NewWindowTarget::DefaultBrowser},
      {"http://127.0.0.1:8080/", NewWindowTarget::DefaultBrowser},
      {"HTTPS://EXAMPLE.ORG/", NewWindowTarget::DefaultBrowser},
      {"quillmar://localhost.evil/x", NewWindowTarget::Refused},
      {"quillmar://localhost", NewWindowTarget::Refused},
      {"blob:https://example.org/1", NewWindowTarget::Refused},
      {"mailto:a@example.org", NewWindowTarget::Refused},
      {"file:///etc/passwd", NewWindowTarget::Refused},
      {"javascript:alert(1)", NewWindowTarget::Refused},
      {"about:srcdoc", NewWindowTarget::Refused},
      {"httpx://example.org/", NewWindowTarget::Refused},
  };
  for (const auto& c : cases) {
    // The URI is streamed into the failure message, so a mismatch names the row that broke.
    EXPECT_EQ(new_window_target(c.uri, "quillmar://localhost"), c.want) << c.uri;
  }
}
