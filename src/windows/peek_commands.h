// The host's half of the link preview: open_peek, place_peek and close_peek,
// and the hook through which the window layer closes a window's preview view
// when its page reloads or the window goes.
#pragma once

#include "commands/dispatcher.h"
#include "windows/host.h"

namespace tolvane::windows {

inline constexpr char kOnlyWebPages[] = "Only web pages open in the preview.";

void register_peek_commands(commands::Dispatcher& dispatcher, Host& host);

}  // namespace tolvane::windows
