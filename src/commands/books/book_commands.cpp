// Placeholder bodies until the book file index lands.
#include "commands/commands.h"

namespace qm::books {
namespace {
CommandError not_yet() { return {error_code::kReadFailed, "book commands are not available yet"}; }
}  // namespace
Result<Bytes, CommandError> read_book_bytes(const std::string&) { return fail(not_yet()); }
Result<nlohmann::ordered_json, CommandError> book_metadata(const std::string&) { return fail(not_yet()); }
Result<nlohmann::ordered_json, CommandError> import_book_from_path(DbPool&, const std::string&, const std::string&) {
  return fail(not_yet());
}
Result<Unit, CommandError> delete_book_link(DbPool&, const std::string&) { return fail(not_yet()); }
}  // namespace qm::books
