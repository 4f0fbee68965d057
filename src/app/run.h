// The program's spine: registrations, the configuration built on its own
// thread, the application, setup once launching finished, and run events.
#pragma once

namespace tolvane::app {

// Returns only by ending the process.
[[noreturn]] void run(int argc, char** argv);

}  // namespace tolvane::app
