/*
 * Looks a command up by name, runs it and turns its result, or an exception from the handler, into
 * an Answer. A synchronous handler runs inside dispatch and responds before it returns. An
 * asynchronous one is copied into a job for a worker pool, and its answers pass through one shared
 * AsyncReply, which posts the first to the main thread. dispatch reads the table without a lock,
 * so registration must not overlap with a dispatch on another thread.
 */
#include "dispatcher.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "args.h"
#include "worker_pool.h"

namespace tolvane::commands {

Answer Answer::json(const nlohmann::ordered_json& value) {
  // Replace rather than throw on text that is not UTF-8 (a file name, say).
  return Answer{Kind::Json, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), {}};
}

Answer Answer::raw(std::vector<std::uint8_t> data) { return Answer{Kind::Bytes, {}, std::move(data)}; }

Answer Answer::error(std::string message) { return Answer{Kind::Error, std::move(message), {}}; }

namespace {

// Shared by every copy of an asynchronous command's responder. It forwards the
// first answer to the main thread and drops any later one; if the handler lets
// go of every copy without answering, the page still gets an error instead of
// a call that never settles.
class AsyncReply {
 public:
  AsyncReply(PostMain post, Respond respond, std::string name)
      : post_(std::move(post)), respond_(std::move(respond)), name_(std::move(name)) {}
  ~AsyncReply() {
    if (!answered_.exchange(true)) forward(Answer::error("Command " + name_ + " ended without an answer"));
  }
  void answer(Answer a) {
    // exchange makes the test and the claim one step, so two threads answering together cannot
    // both move respond_ out.
    if (answered_.exchange(true)) return;
    forward(std::move(a));
  }

 private:
  void forward(Answer a) {
    post_([respond = std::move(respond_), a = std::move(a)]() mutable { respond(std::move(a)); });
  }
  PostMain post_;
  Respond respond_;
  std::string name_;
  std::atomic<bool> answered_{false};
};

Answer run_guarded(const SyncHandler& h, const nlohmann::json& args, const Caller& caller) {
  try {
    return h(args, caller);
  } catch (const ArgRefusal& e) {
    return Answer::error(e.what());
  } catch (const std::exception& e) {
    return Answer::error(e.what());
  } catch (...) {
    return Answer::error("The command failed");
  }
}

}  // namespace

Dispatcher::Dispatcher(PostMain post_main)
    : post_main_(std::move(post_main)),
      pool_(std::make_unique<WorkerPool>()),
      network_pool_(std::make_unique<WorkerPool>(kNetworkThreads)) {}

// Defined here, where WorkerPool is complete, because destroying a unique_ptr needs the full type.
Dispatcher::~Dispatcher() = default;

// A name registered twice keeps the later handler.
void Dispatcher::add_sync(std::string name, SyncHandler h) { table_[std::move(name)] = Entry{std::move(h), {}}; }

void Dispatcher::add_async(std::string name, AsyncHandler h, Lane lane) {
  table_[std::move(name)] = Entry{{}, std::move(h), lane};
}

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> out;
  for (const auto& [k, _] : table_) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

void Dispatcher::dispatch(std::string_view name, std::string_view args_json, const Caller& caller,
                          Respond respond) const {
  auto it = table_.find(std::string(name));
  if (it == table_.end()) {
    respond(Answer::error("Command " + std::string(name) + " not found"));
    return;
  }
  const Entry& entry = it->second;
  // An empty std::function tests false, so an entry made by add_async falls through to the job
  // below.
  if (entry.sync) {
    respond(run_guarded(entry.sync, parse_args(args_json), caller));
    return;
  }

  auto reply = std::make_shared<AsyncReply>(post_main_, std::move(respond), std::string(name));
  // The job outlives this call, so it owns copies of the handler, the argument text and the
  // caller. Parsing waits for the worker, inside the try, so an exception from it becomes an error
  // answer.
  auto job = [handler = entry.async, args = std::string(args_json), caller, reply]() mutable {
    Respond once = [reply](Answer a) { reply->answer(std::move(a)); };
    try {
      handler(parse_args(args), caller, std::move(once));
    } catch (const std::exception& e) {
      reply->answer(Answer::error(e.what()));
    } catch (...) {
      reply->answer(Answer::error("The command failed"));
    }
  };
  WorkerPool& pool = entry.lane == Lane::Network ? *network_pool_ : *pool_;
  // reply is still held here, so a job dropped by a failed submit cannot trigger the destructor's
  // general message before this specific one.
  if (!pool.submit(std::move(job))) {
    reply->answer(Answer::error("Command " + std::string(name) + " could not start: no worker thread"));
  }
}

}  // namespace tolvane::commands
