// Where the web view saves downloads (an <a download> of a blob or data address): the user's
// Downloads folder, without asking, under a free name ("a (2).txt" when "a.txt" exists).
#pragma once
#include <filesystem>
#include <string>

namespace qm::shell {

// The Downloads folder (created when missing), else the temporary folder.
std::filesystem::path download_folder();

// A path in `folder` for the suggested name that does not exist yet.
std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& suggested);

}  // namespace qm::shell
