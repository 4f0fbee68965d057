// The commands through which pages read and write the registry and open
// further windows: take_pending_path, take_fresh, set_window_state,
// open_window and open_tab.
#pragma once

#include "commands/dispatcher.h"
#include "windows/host.h"

namespace tolvane::windows {

void register_window_commands(commands::Dispatcher& dispatcher, Host& host);

}  // namespace tolvane::windows
