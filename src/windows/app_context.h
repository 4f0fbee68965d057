// What start-up hands to modules that hook into the application (the menu
// bar): the GTK application, the shared host state, the command table, the
// page-call router and the way to end the program with an exit code.
#pragma once

#include <functional>

#include <gtk/gtk.h>

#include "commands/dispatcher.h"
#include "windows/host.h"
#include "windows/page_calls.h"

namespace tolvane::windows {

struct AppContext {
  GtkApplication* app;
  Host& host;
  commands::Dispatcher& dispatcher;
  PageCalls& calls;
  // Ends the event loop; the process then exits with `code`.
  std::function<void(int code)> exit;
};

}  // namespace tolvane::windows
