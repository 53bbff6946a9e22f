// The bodies of the twelve host commands, as the dispatcher calls them. Arguments arrive decoded
// and checked; the dispatcher turns each result into the reply.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/books/db_pool.h"
#include "commands/ocr/ocr_task_registry.h"
#include "lib/app_handle.h"
#include "lib/command_error.h"
#include "lib/memory_file.h"
#include "lib/result.h"

namespace qm {

using Bytes = std::vector<std::uint8_t>;

namespace books {
// Replies: raw bytes (for the file's bytes, held in a memory file); BookFileEntry as a JSON object;
// null. Failures: CommandError. `read_book_bytes` reads the whole file, or the stretch `range` names
// (one past the file's end comes back short or empty, never as an error).
Result<MemoryFile, CommandError> read_book_bytes(const std::string& path, const ByteRange& range = {});
Result<nlohmann::ordered_json, CommandError> book_metadata(const std::string& path);
Result<nlohmann::ordered_json, CommandError> import_book_from_path(DbPool& db, const std::string& id,
                                                                   const std::string& path);
Result<Unit, CommandError> delete_book_link(DbPool& db, const std::string& book_id);
}  // namespace books

namespace ocr {
struct StartArgs {
  std::string book_id;
  std::string src_path;
  std::optional<std::uint16_t> dpi;
  std::optional<std::uint64_t> max_pages;
  std::optional<bool> resume;
  std::optional<std::string> engine;
};
nlohmann::ordered_json ocr_probe(AppHandle& app);  // the OcrProbe record; never fails
Result<std::string, std::string> ocr_start(AppHandle& app, const std::shared_ptr<OcrTaskRegistry>& state,
                                           const StartArgs& args);  // new task id, or a message text
bool ocr_cancel(OcrTaskRegistry& state, const std::string& task_id);
std::optional<std::string> ocr_output_path(const std::string& book_id);
bool ocr_discard(const std::string& book_id);
}  // namespace ocr

namespace exporting {
// Failures are Chinese message texts.
Result<std::string, std::string> write_export_file(const std::string& path, const Bytes& data);
Result<Unit, std::string> reveal_export_file(const std::string& path);
Result<std::string, std::string> save_export_fallback(const std::string& filename, const Bytes& data);
}  // namespace exporting

}  // namespace qm
