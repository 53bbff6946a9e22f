// Which files the book commands (and the OCR source of `ocr_start`) may touch. A path is accepted when,
// resolved, it is
// - a file or lies in a folder that this session's open dialog returned or that was dropped on the
//   window (OpenGrants),
// - a path of the book index, exactly as it was imported (books re-opened after a restart),
// - inside the folder of an indexed HTML book (the images beside it),
// - inside the OCR output folder of the data folder (searchable PDFs made by OCR).
// Anything else is refused with code 10003, so the page cannot read arbitrary files through them.
#pragma once
#include <optional>
#include <string>

#include "commands/books/db_pool.h"
#include "lib/command_error.h"

namespace qm::books {

// Nothing when the path may be used; otherwise the refusal. `db` may be null (no index yet).
std::optional<CommandError> check_book_path(DbPool* db, const std::string& path);

}  // namespace qm::books
