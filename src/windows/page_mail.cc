/*
 * Sends host messages to pages through the held queue. Each message is queued first, then flush
 * takes out what the page listens for and emits it; what the page does not take goes back and
 * waits for a later flush.
 */
#include "windows/page_mail.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "windows/events.h"

namespace tolvane::windows {
namespace {

platform::Status flush(Host& host, const std::string& label) {
  auto ready = host.held.take(label, [&](const std::string& event) { return host.events.page_listens(label, event); });
  platform::Status failed;
  for (PageMessage& m : ready) {
    // The callback holds its own copy of the message, order number included, because `ready` is
    // gone by the time a late callback runs.
    std::string event = m.event, payload = m.payload;
    auto unread = [&host, label, m](bool reached_page) {
      host.held.give_back(label, m, reached_page);
      // The page was replaced before it could go: the new one may listen already.
      if (!reached_page) (void)flush(host, label);
    };
    if (auto e = host.platform.emit_to(label, event, payload, std::move(unread))) failed = e;
  }
  return failed;
}

}  // namespace

platform::Status send_to_page(Host& host, const std::string& label, const std::string& event,
                              const std::string& payload_json) {
  auto labels = host.platform.window_labels();
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) return "window not found: " + label;
  // Held even when the page already listens, so it gets its number and older waiting messages go
  // first.
  host.held.hold(label, PageMessage{event, payload_json});
  return flush(host, label);
}

void files_dropped(Host& host, const std::string& label, const std::vector<std::string>& paths) {
  nlohmann::json payload = {{"paths", paths}};
  (void)send_to_page(host, label, kFileDropEvent, payload.dump());
}

void page_listened(Host& host, const std::string& label) {
  // Must come before the flush, which passes over messages still marked as waiting for a listen.
  host.held.page_listened(label);
  (void)flush(host, label);
}

}  // namespace tolvane::windows
