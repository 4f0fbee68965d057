// Messages from the host to a page that must not be lost (menu commands, a
// path to open, a close request): a page that does not listen for one yet
// (still starting, or reloading after its process ended) gets it once it
// says it listens, in the order they were sent, and each exactly once.
// Pure bookkeeping; page_mail.h does the sending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane::windows {

struct PageMessage {
  std::string event;
  std::string payload;  // JSON text
  std::uint64_t order = 0;  // set when first held
  // Handed back by a page that had nobody listening: waits for its next listen.
  bool until_listen = false;
};

class HeldMessages {
 public:
  explicit HeldMessages(std::size_t limit = 64) : limit_(limit) {}

  // Queues a message for the page of `label`; past the limit the oldest goes.
  void hold(const std::string& label, PageMessage message);
  // Takes out the messages the page can take now (those it listens for), in order.
  std::vector<PageMessage> take(const std::string& label, const std::function<bool(const std::string& event)>& listens);
  // A message the page did not take goes back to its place in the order.
  // `reached_page`: it went to a page that had no listener for it, so it
  // waits for that page's next listen rather than going round again.
  void give_back(const std::string& label, PageMessage message, bool reached_page);
  // The page started listening for something: every message may go again.
  void page_listened(const std::string& label);
  // The window is gone.
  void forget(const std::string& label);
  std::size_t held(const std::string& label) const;

 private:
  void insert(std::deque<PageMessage>& queue, PageMessage message);

  mutable std::mutex mutex_;
  std::size_t limit_;
  std::uint64_t next_ = 0;
  std::map<std::string, std::deque<PageMessage>> queues_;
};

}  // namespace tolvane::windows
