// Routes a named call from a document view to its handler and carries the
// answer back. Handlers never see who called them except through `Caller`,
// which the host fills from the view that sent the message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::commands {

struct Caller { std::string label; };            // window label of the calling view (never from the message)

struct Answer {                                   // one of: JSON text, raw bytes, error text
  enum class Kind { Json, Bytes, Error } kind;
  std::string text;                               // JSON text or error text
  std::vector<std::uint8_t> bytes;                // for Kind::Bytes

  // Keys keep the order they were added in (answers list them in a fixed order).
  static Answer json(const nlohmann::ordered_json& value);
  static Answer raw(std::vector<std::uint8_t> data);
  static Answer error(std::string message);
};

using Respond = std::function<void(Answer)>;      // always called exactly once, on the main thread
using PostMain = std::function<void(std::function<void()>)>;  // runs a job on the main thread
using SyncHandler  = std::function<Answer(const nlohmann::json& args, const Caller&)>;
using AsyncHandler = std::function<void(const nlohmann::json& args, const Caller&, Respond)>;

class WorkerPool;

// Where an asynchronous command runs: the shared pool, or the small pool of
// outgoing page fetches, which a document full of links can keep busy
// without holding up saves, exports and folder walks.
enum class Lane { Shared, Network };
inline constexpr std::size_t kNetworkThreads = 4;

class Dispatcher {
 public:
  explicit Dispatcher(PostMain post_main);
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  void add_sync(std::string name, SyncHandler);   // runs on the calling (main) thread
  // The handler runs on a worker thread of its lane; Respond posts back.
  void add_async(std::string name, AsyncHandler, Lane lane = Lane::Shared);
  void dispatch(std::string_view name, std::string_view args_json, const Caller&, Respond) const;

  // Names currently registered, sorted; for diagnostics and tests.
  std::vector<std::string> names() const;

 private:
  struct Entry {
    SyncHandler sync;
    AsyncHandler async;
    Lane lane = Lane::Shared;
  };
  PostMain post_main_;
  std::unordered_map<std::string, Entry> table_;
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<WorkerPool> network_pool_;
};

void register_file_commands(Dispatcher&);
void register_fetch_page(Dispatcher&);

}  // namespace tolvane::commands
