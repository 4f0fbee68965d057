// Helpers shared by the command tests: a dispatcher whose "main thread" is
// the test thread, and temporary folders that clean up after themselves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"

namespace tolvane::commands::testing {

// Jobs posted to the main thread queue up here and run when the test pumps.
class MainQueue {
 public:
  PostMain poster() {
    return [this](std::function<void()> job) {
      {
        std::lock_guard lock(mu_);
        jobs_.push_back(std::move(job));
      }
      cv_.notify_all();
    };
  }
  // Runs queued jobs until `done` holds or the time is up.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> job;
      {
        std::unique_lock lock(mu_);
        if (!cv_.wait_until(lock, until, [this] { return !jobs_.empty(); })) return done();
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
};

struct Harness {
  MainQueue main;
  Dispatcher dispatcher{main.poster()};

  // Calls a command and waits for its one answer.
  Answer call(std::string_view name, const std::string& args_json, const std::string& label = "main") {
    std::optional<Answer> got;
    int calls = 0;
    dispatcher.dispatch(name, args_json, Caller{label}, [&](Answer a) {
      ++calls;
      got = std::move(a);
    });
    main.pump_until([&] { return got.has_value(); });
    if (!got) return Answer::error("<no answer>");
    return *got;
  }
  Answer call(std::string_view name, const nlohmann::json& args) { return call(name, args.dump()); }
};

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    // Undo permissions a test took away, then remove everything.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string slurp(const std::string& path);
void spit(const std::string& path, std::string_view data);

}  // namespace tolvane::commands::testing
