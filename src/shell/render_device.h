// Whether the web view's GL can only be drawn in software. Without a GPU, Mesa falls back to llvmpipe,
// and there the web view's GL paths are slower than its CPU ones: compositing the page's layers waits for
// LLVM to compile shaders for every new kind of layer, every GPU-backed canvas draw goes through GL
// emulated on the CPU, and reading pixels back (a dark PDF page is recoloured from them) copies textures.
// A GPU is reachable only through a DRM render node.
#pragma once
#include <filesystem>

namespace qm {

// True when `dri` (normally /dev/dri) holds no render node (renderD*), or `always_software` (the value of
// LIBGL_ALWAYS_SOFTWARE, null when unset) asks Mesa for software rendering.
bool gl_is_software_only(const std::filesystem::path& dri, const char* always_software);

// The same for this machine.
bool gl_is_software_only();

}  // namespace qm
