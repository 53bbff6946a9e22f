#include "lib/setup.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "commands/books/book_index.h"
#include "commands/ocr/ocr_task_registry.h"
#include "lib/data_dir.h"
#include "lib/startup.h"

namespace qm {
namespace {

// Closes pooled connections past their idle time or lifetime, once a minute, on the host runtime.
void schedule_pool_upkeep(ThreadPool& runtime, std::weak_ptr<DbPool> pool) {
  runtime.post_after(std::chrono::minutes(1), [&runtime, pool] {
    if (auto live = pool.lock()) {
      live->reap();
      schedule_pool_upkeep(runtime, pool);
    }
  });
}

// Why the data folder cannot hold the index, if it cannot: `created` is the outcome of creating it.
std::optional<std::string> data_folder_problem(const std::filesystem::path& folder, const std::error_code& created) {
  std::error_code ec;
  const auto st = std::filesystem::status(folder, ec);
  if (st.type() == std::filesystem::file_type::not_found) {
    return "it cannot be created: " + (created ? created.message() : std::string("it is missing"));
  }
  if (ec) return ec.message();
  if (st.type() != std::filesystem::file_type::directory) return std::string("it is not a folder (a file is in the way)");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

// Opens and migrates the book file index on the host runtime while this thread waits. Ends the
// process when the index cannot be opened or migrated; a connect failure names the data folder and
// what is wrong with it.
std::shared_ptr<DbPool> init_database(ThreadPool& runtime, const SqliteConnectOptions& options,
                                      const std::filesystem::path& folder, const std::optional<std::string>& problem) {
  auto opened = runtime.submit([&options] { return open_book_index(options); }).get();
  if (!opened) {
    std::string error = opened.error().error;
    if (problem) error += " (data folder " + folder.string() + ": " + *problem + ")";
    else error += " (" + options.path + ")";
    fatal(opened.error().step + ": ", error);
  }
  schedule_pool_upkeep(runtime, opened.value());
  return opened.value();
}

}  // namespace

void setup_app(ManagedState& state, std::unique_ptr<ThreadPool> host_runtime, const SetupShell& shell) {
  // 1. Tray: a failure is reported and start-up goes on without one.
  if (shell.build_tray) {
    if (auto error = shell.build_tray()) std::fprintf(stderr, "[tray] build failed: %s\n", error->c_str());
  }
  // 2. Close-to-tray.
  if (shell.install_close_handler) shell.install_close_handler();
  // 3. Data folder: a failure does not stop start-up here; opening the index then fails, and its
  // message says what is wrong with the folder.
  const auto folder = data_dir();
  std::error_code created;
  std::filesystem::create_directories(folder, created);
  const auto problem = data_folder_problem(folder, created);
  // 4. Connection settings of "quillmar.sqlite", created when missing.
  auto options = parse_sqlite_url(sqlite_url_for(folder / kBookIndexFile));
  if (!options) fatal("invalid sqlite url: ", options.error());
  options.value().create_if_missing = true;
  // 5. The book file index, blocking on the host runtime.
  auto pool = init_database(*host_runtime, options.value(), folder, problem);
  // 6. Shared state, in order: database pool, host runtime, OCR task registry.
  state.manage<DbPool>(std::move(pool), "DbPool");
  state.manage<ThreadPool>(std::shared_ptr<ThreadPool>(std::move(host_runtime)), "host runtime");
  state.manage<OcrTaskRegistry>(std::make_shared<OcrTaskRegistry>(), "OcrTaskRegistry");
}

}  // namespace qm
