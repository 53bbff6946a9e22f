// Where a request for a new window goes: the page's window.open and links that ask for a new
// window. Outside web addresses open in the system's default browser, never in a web view of ours;
// a blank window (the page writes into it, as print pages do) or one of the app's own pages opens
// as a popup beside the main view; everything else opens nowhere.
#pragma once
#include <string_view>

namespace qm::shell {

enum class NewWindowTarget { Popup, DefaultBrowser, Refused };

// `uri` as the engine reports it ("" or "about:blank" for window.open() without an address);
// `app_origin` such as "quillmar://localhost".
NewWindowTarget new_window_target(std::string_view uri, std::string_view app_origin);

// True for http:// and https:// addresses (scheme in any case).
bool is_web_address(std::string_view uri);

}  // namespace qm::shell
