#include "worker_pool.h"

#include <algorithm>
#include <system_error>

namespace tolvane::commands {

namespace {
constexpr std::size_t kReadyThreads = 4;
}  // namespace

WorkerPool::WorkerPool(std::size_t max_threads) : max_threads_(max_threads ? max_threads : 1) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

bool WorkerPool::submit(std::function<void()> job) {
  std::unique_lock lock(mu_);
  if (stopping_) return false;
  queue_.push_back(std::move(job));
  // A few threads stay ready (a worker that has just answered is not idle
  // yet when the next call arrives); more start only when every one is busy.
  const std::size_t wanted = std::max(std::min(kReadyThreads, max_threads_), idle_ < queue_.size() ? threads_.size() + 1 : 0);
  while (threads_.size() < std::min(wanted, max_threads_)) {
    try {
      threads_.emplace_back([this] { loop(); });
    } catch (const std::system_error&) {
      if (threads_.empty()) {
        queue_.pop_back();
        return false;
      }
      break;
    }
  }
  lock.unlock();
  cv_.notify_one();
  return true;
}

void WorkerPool::loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    ++idle_;
    cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping and drained
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // drop captured state off the lock
    lock.lock();
  }
}

}  // namespace tolvane::commands
