// Placeholder bodies until the export writers land.
#include "commands/commands.h"

namespace qm::exporting {
Result<std::string, std::string> write_export_file(const std::string&, const Bytes&) {
  return fail(std::string("导出功能尚不可用"));
}
Result<Unit, std::string> reveal_export_file(const std::string&) { return fail(std::string("导出功能尚不可用")); }
Result<std::string, std::string> save_export_fallback(const std::string&, const Bytes&) {
  return fail(std::string("导出功能尚不可用"));
}
}  // namespace qm::exporting
