// The export commands' file work, with their surroundings passed in so tests can choose them.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "commands/commands.h"

namespace qm::exporting {

inline constexpr const char* kExportFolderName = "Quillmar 导出";

// Where a user's Downloads folder may be.
struct DownloadPlaces {
  std::optional<std::filesystem::path> xdg_download;  // the desktop's download folder, when it is not HOME
  std::optional<std::filesystem::path> home;          // HOME, when set, not empty and valid UTF-8
  std::filesystem::path temp;
};
DownloadPlaces host_download_places();

// The first of: the XDG download folder, HOME/Downloads (when they exist), the temporary folder.
std::filesystem::path choose_export_base(const DownloadPlaces& places);

Result<std::string, std::string> write_granted_file(const std::string& path, const Bytes& data);
Result<std::string, std::string> save_into_export_folder(const DownloadPlaces& places, const std::string& filename,
                                                        const Bytes& data);

}  // namespace qm::exporting
