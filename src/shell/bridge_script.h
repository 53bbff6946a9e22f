// The page bridge: a user script injected at document start into the top frame of app-origin pages.
// It defines window.__QUILLMAR_IPC__ = {invoke, listen, unlisten, onBeforeExit, __emit, __beforeExit}.
#pragma once
#include <string>

namespace qm {

// The script text with the per-process token filled in.
std::string bridge_script(const std::string& ipc_origin, const std::string& token);
// "sha256-<base64>" of a script, for the page's script-src.
std::string script_hash(const std::string& script);

}  // namespace qm
