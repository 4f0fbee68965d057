// Host-to-page messages that must reach the page: sent at once to a page
// that listens for them, else held (held_messages.h) until it does.
#pragma once

#include <string>
#include <vector>

#include "windows/host.h"

namespace tolvane::windows {

// Main thread. Fails only when the window is gone.
platform::Status send_to_page(Host& host, const std::string& label, const std::string& event,
                              const std::string& payload_json);

// Files dropped on the window: like a command, they reach the page once it
// listens, after the keys and clicks given before them, and are never lost
// to a page that is starting or reloading.
void files_dropped(Host& host, const std::string& label, const std::vector<std::string>& paths);

// The page of `label` said it listens for another event: what waited for it goes.
void page_listened(Host& host, const std::string& label);

}  // namespace tolvane::windows
