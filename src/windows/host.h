// The state shared by everything the host does during one run.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"
#include "windows/docs.h"
#include "windows/events.h"
#include "windows/held_messages.h"

namespace tolvane::windows {

struct Host {
  explicit Host(platform::Platform& p) : platform(p) {}
  platform::Platform& platform;
  Docs docs;
  Events events;
  // Messages for pages that do not listen for them yet.
  HeldMessages held;
  // Removes a window's link-preview view; set by the preview once it exists.
  std::function<void(const std::string& label)> close_peek_view;
};

}  // namespace tolvane::windows
