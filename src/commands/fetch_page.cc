#include "dispatcher.h"

namespace tolvane::commands {
void register_fetch_page(Dispatcher&) {}
}
