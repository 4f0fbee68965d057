// The web application's menus file, embedded at build time, and the texts
// the host reads from it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tolvane::menu {

extern const std::string_view kMenusFile;  // web/menus/menu-spec.ts, whole

std::string shipped_menu_text();                         // MENU_SPEC
std::map<std::string, std::string> shipped_linux_keys();  // LINUX_KEYS
std::map<std::string, std::string> shipped_linux_labels();  // LINUX_LABELS

}  // namespace tolvane::menu
