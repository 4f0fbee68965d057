/*
 * Runs a job on the main thread; any other calling thread blocks until it has run, keeping its
 * by-reference captures valid.
 */
#include "platform/platform.h"

#include <future>

namespace tolvane::platform {

void run_on_main(Platform& platform, const std::function<void()>& job) {
  if (platform.on_main_thread()) {
    job();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  platform.post_main([&] {
    job();
    done.set_value();
  });
  finished.wait();
}

}  // namespace tolvane::platform
