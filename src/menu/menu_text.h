// Reading of the menu text: the one source of the menu bar's commands, labels
// and shortcuts. Pure so that it is tested without a display.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::menu {

// The text after `name = ` and a backquote, up to the next backquote (or the
// end of the file); empty when the marker is missing.
std::string extract_template(std::string_view file, std::string_view name);

enum class NodeKind { Separator, Quit, Recent, System, Command, Submenu };
enum class Flag { Plain, Check, Native };

struct Node {
  NodeKind kind = NodeKind::Separator;
  std::string id;        // Command, Quit ("quit")
  std::string label;     // Command, Quit; the title of a Submenu
  std::string keys;      // Command, Quit: the keys field as written ("⌥⇧⌘S")
  Flag flag = Flag::Plain;
  std::string name;      // System: the name after "@"
  std::vector<Node> children;  // Submenu
};

struct TopMenu {
  std::string title;
  std::vector<Node> children;
};

inline constexpr std::string_view kProductName = "Tolvane";

std::vector<TopMenu> parse_menu_text(std::string_view text);

// True for the names of the system items ("about", "cut", ...).
bool is_system_item(std::string_view name);

// "⌥⇧⌘S" -> "Alt+Shift+CmdOrCtrl+S"; "" for an empty field.
std::string keys_to_accelerator(std::string_view keys);

// Linux overrides: "id | Ctrl+Alt+1" lines; "@name" keys give system items
// their shortcuts.
std::map<std::string, std::string> parse_linux_keys(std::string_view text);

// Linux labels: "id | label" lines, for items whose label names another
// desktop's things.
std::map<std::string, std::string> parse_linux_labels(std::string_view text);

// An accelerator text ("Alt+Shift+CmdOrCtrl+S", "Ctrl+Alt+/", "F11") in
// GTK's syntax ("<Control><Alt><Shift>s"); "" when it cannot be written.
std::string gtk_accelerator(std::string_view accel_text);

// The GTK accelerator of a command, system item ("@cut") or "quit" on Linux:
// its override when the table has one, else its keys read with Ctrl for both
// ⌘ and ⌃. "" when it has none.
std::string linux_accelerator(const std::string& key, std::string_view keys,
                              const std::map<std::string, std::string>& overrides);

// Visits every node depth first, in text order.
template <typename F>
void walk(const std::vector<Node>& nodes, F&& f) {
  for (const Node& n : nodes) {
    f(n);
    if (n.kind == NodeKind::Submenu) walk(n.children, f);
  }
}

}  // namespace tolvane::menu
