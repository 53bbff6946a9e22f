// Small POSIX file helpers with system-error texts, shared by the plugins.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace qm::shell {

// Reads the whole file.
Result<std::vector<std::uint8_t>, std::string> read_whole_file(const std::filesystem::path& p);

// Replaces the file's contents as one step: a sibling temporary file is written, flushed and
// renamed over the target, so a crash leaves the old or the new contents, never a mix. An existing
// file keeps its permission bits.
Result<Unit, std::string> write_file_atomic(const std::filesystem::path& p, std::string_view data);

// Appends to the file (created when missing and `create` is set).
Result<Unit, std::string> append_file(const std::filesystem::path& p, std::string_view data, bool create);

std::string system_error_text(int err);

}  // namespace qm::shell
