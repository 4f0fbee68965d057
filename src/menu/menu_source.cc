/*
 * Cuts the menu text and the two Linux tables out of the embedded menus file, parsing the tables
 * anew on each call.
 */
#include "menu/menu_source.h"

#include "menu/menu_text.h"

namespace tolvane::menu {

std::string shipped_menu_text() { return extract_template(kMenusFile, "MENU_SPEC"); }

std::map<std::string, std::string> shipped_linux_keys() {
  return parse_linux_keys(extract_template(kMenusFile, "LINUX_KEYS"));
}

std::map<std::string, std::string> shipped_linux_labels() {
  return parse_linux_labels(extract_template(kMenusFile, "LINUX_LABELS"));
}

}  // namespace tolvane::menu
