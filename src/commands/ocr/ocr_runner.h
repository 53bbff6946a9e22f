// Runs the pipeline script as a child and turns its output into the page's OCR events.
#pragma once
#include <memory>
#include <string>

#include "commands/commands.h"
#include "commands/ocr/ocr_locate.h"

namespace qm::ocr {

// Starts a run and replies its task id once the reader thread is going. `app` must outlive the run.
Result<std::string, std::string> start_run(AppHandle& app, const std::shared_ptr<OcrTaskRegistry>& registry,
                                           const OcrEnv& env, const StartArgs& args);

// Removes the task and ends its process group. False when the task was unknown or already over.
bool cancel_run(OcrTaskRegistry& registry, const std::string& task_id);

// "ocr-{bookId}-{ms}", the time part never repeating within this process.
std::string next_task_id(const std::string& book_id);

}  // namespace qm::ocr
