// Downloads of the web context go straight to the Downloads folder (see downloads.h).
#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace qm::shell {

// `finished` receives the saved file's path (test builds record it).
void handle_downloads(WebKitWebContext* context, std::function<void(const std::string&)> finished);

}  // namespace qm::shell
