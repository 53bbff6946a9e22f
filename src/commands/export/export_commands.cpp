// The export command bodies on the running host's surroundings.
#include "commands/commands.h"
#include "commands/export/export_files.h"
#include "commands/export/reveal.h"

namespace qm::exporting {

// Writes to the path the user chose and returns that path; a path this session's save dialog did
// not grant is refused.
Result<std::string, std::string> write_export_file(const std::string& path, const Bytes& data) {
  return write_granted_file(path, data);
}

// Shows the file through the host's file manager, or opens its folder instead.
Result<Unit, std::string> reveal_export_file(const std::string& path) { return reveal_with(path, host_revealer()); }

// Used when no path was chosen: the file gets a free name in the export folder.
Result<std::string, std::string> save_export_fallback(const std::string& filename, const Bytes& data) {
  return save_into_export_folder(host_download_places(), filename, data);
}

}  // namespace qm::exporting
