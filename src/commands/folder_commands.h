// `list_dir` (one folder, on the main thread) and `walk_dir` (a whole tree,
// on a worker) for the page.
#pragma once

#include "dispatcher.h"

namespace tolvane::commands {

void register_folder_commands(Dispatcher&);

}  // namespace tolvane::commands
