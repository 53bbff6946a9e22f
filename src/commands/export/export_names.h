// File names for the export fallback folder.
#pragma once
#include <string>

namespace qm::exporting {

inline constexpr const char* kDefaultExportName = "quillmar-export";
inline constexpr int kMaxClashNumber = 999;

// Replaces each of " * / : < > ? \ | by "_"; nothing else changes.
std::string sanitize_file_name(const std::string& name);

// sanitize_file_name, trim Unicode white space, strip leading and trailing dots; "quillmar-export" if empty.
std::string clean_export_name(const std::string& name);

// The name for clash number n (n >= 2): "stem (n)ext", split at the last ".".
std::string clash_name(const std::string& cleaned, int n);

}  // namespace qm::exporting
