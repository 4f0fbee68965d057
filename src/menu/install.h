// Hooks the menu bar into start-up: builds it from the embedded menu text,
// installs it on the application and subscribes the host to the pages' menu
// events. Called once from the application's "startup".
#pragma once

#include "windows/app_context.h"

namespace tolvane::menu {

void install(windows::AppContext& context);

}  // namespace tolvane::menu
