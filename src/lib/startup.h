// Process-level start-up helpers: fatal exits and the configuration thread.
#pragma once
#include <functional>
#include <string>

namespace qm {

// Writes "<message><error>" to standard error and ends the process with exit code 101.
[[noreturn]] void fatal(const std::string& message, const std::string& error = {});

// Runs `fn` on a new thread with a stack of `stack_bytes` and waits for it. Returns false when the
// thread cannot be started.
bool run_on_thread_with_stack(std::size_t stack_bytes, const char* name, const std::function<void()>& fn);

inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;

}  // namespace qm
