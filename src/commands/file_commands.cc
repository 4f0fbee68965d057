#include "dispatcher.h"

namespace tolvane::commands {
void register_file_commands(Dispatcher&) {}
}
