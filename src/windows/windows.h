// Routing of opened files and the life of document windows.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "windows/host.h"

namespace tolvane::windows {

using platform::Status;

struct Created {
  std::string label;   // empty on failure
  std::string error;
  bool ok() const { return error.empty(); }
};

// Where a file opened from outside goes: queued before setup, else the
// window showing it, a library window, a window whose page has not started,
// or a new window.
Status open_path(Host& host, const std::string& path);

// May be called from any thread; the window is built on the main thread.
Created create_document_window(Host& host, const std::optional<std::string>& path, bool fresh, bool visible);

void focus_window(Host& host, const std::string& label);
bool focus_if_open(Host& host, const std::optional<std::string>& path);

// The window-event handler: clean-up on destroy, the page-load hook, and
// close requests handed to the page when it listens for them.
bool on_window_event(Host& host, const std::string& label, platform::WindowEvent event);

// The setup step once launching has finished: `main`, then early paths.
Status setup(Host& host);

inline constexpr unsigned kDarkBackground = 0x171717FFu;

}  // namespace tolvane::windows
