// `pandoc_import`, `pandoc_export` and `pandoc_version`: conversions with the
// outside program pandoc, each run on a worker thread.
#pragma once

#include <functional>

#include "dispatcher.h"
#include "pandoc.h"

namespace tolvane::commands {

// Looks for pandoc in the host's environment at every call.
void register_pandoc_commands(Dispatcher&);

// Tests: `setup` gives where to look and the time limit for each call.
void register_pandoc_commands(Dispatcher&, std::function<pandoc::Setup()> setup);

}  // namespace tolvane::commands
