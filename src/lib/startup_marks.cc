/*
 * Keeps a process-wide list of named moments behind one mutex. The switch is a separate atomic, so
 * a disabled note returns without taking the lock.
 */
#include "lib/startup_marks.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::startup_marks {

namespace {

std::atomic<bool> on{false};
std::mutex mutex;
std::vector<std::pair<std::string, double>> moments;

}  // namespace

void enable() { on = true; }

bool enabled() { return on; }

void note(std::string_view name) {
  if (!on) return;
  using namespace std::chrono;
  // Read before the lock, so time spent waiting for it does not shift the moment.
  double ms = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
  std::lock_guard l(mutex);
  for (const auto& [n, _] : moments)
    if (n == name) return;
  moments.emplace_back(std::string(name), ms);
}

std::string json() {
  // Starting from an object makes an empty timeline "{}" rather than "null".
  nlohmann::json out = nlohmann::json::object();
  std::lock_guard l(mutex);
  for (const auto& [n, ms] : moments) out["host:" + n] = ms;
  return out.dump();
}

void reset() {
  on = false;
  std::lock_guard l(mutex);
  moments.clear();
}

}  // namespace tolvane::startup_marks
