// Page scripts that keep outside links out of the web view. The shell's script takes a click on a
// link to http(s)/mailto/tel with target "_blank"; the opener's takes the other Ctrl- and
// Shift-clicks (and "_blank" links it did not see cancelled). Both cancel the click and hand the
// address to their plugin's open command, which refuses every address: nothing opens.
#pragma once
#include <string>

namespace qm::shell {

std::string shell_link_script();
std::string opener_link_script();

}  // namespace qm::shell
