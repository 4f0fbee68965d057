// A small pool of worker threads for commands that must not hold up the main
// thread. Threads are started on demand, up to a cap, so one slow network
// request never delays an unrelated command that arrives behind it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvane::commands {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads = 32);
  ~WorkerPool();  // finishes queued jobs, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Returns false when no thread could run the job (none exists and none can start).
  bool submit(std::function<void()> job);

 private:
  void loop();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace tolvane::commands
