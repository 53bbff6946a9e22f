/*
 * Ends the process after flushing both output streams, and runs a function on a joined thread with
 * a chosen stack size.
 */
#include "lib/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace qm {

void fatal(const std::string& message, const std::string& error) {
  std::fprintf(stderr, "%s%s\n", message.c_str(), error.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit skips atexit handlers and static destructors, hence the flushes before it.
  std::_Exit(101);
}

namespace {
struct ThreadJob {
  const std::function<void()>* fn;
  const char* name;
};
void* thread_main(void* p) {
  auto* job = static_cast<ThreadJob*>(p);
  pthread_setname_np(pthread_self(), job->name);
  (*job->fn)();
  return nullptr;
}
}  // namespace

bool run_on_thread_with_stack(std::size_t stack_bytes, const char* name, const std::function<void()>& fn) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  // The job points at this frame's locals, which stay alive because the thread is joined before
  // returning.
  ThreadJob job{&fn, name};
  pthread_t thread;
  const bool ok = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                  pthread_create(&thread, &attr, thread_main, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace qm
