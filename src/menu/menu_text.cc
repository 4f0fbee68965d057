/*
 * Turns the menus file into trees of menu nodes, and shortcuts into GTK accelerator strings.
 * extract_template cuts one text out of the file, read_lines reduces it to trimmed lines with a
 * depth, and parse_menu_text groups them under depth 0 titles while build_run and build_line make
 * the nodes below. Shortcuts take their own path: an override, or the item's key glyphs spelled
 * out as words, is rewritten in GTK syntax. Text that cannot be used gives an empty result, a
 * separator or a skipped line rather than an error.
 */
#include "menu/menu_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tolvane::menu {
namespace {

// text is a view into the string passed to read_lines, so a Line must not outlive that string.
struct Line {
  int depth;
  std::string_view text;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Depth is the number of leading whitespace characters halved: 4 spaces give 2, 3 spaces give 1,
// and a tab counts as one character. Blank lines are dropped, so no Line has an empty text, which
// build_line needs when it calls front().
std::vector<Line> read_lines(std::string_view text) {
  std::vector<Line> out;
  size_t pos = 0;
  // A last line without a newline is still read: nl becomes text.size(), and pos then moves one
  // past it and ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = text.substr(pos, nl - pos);
    std::string_view t = trim(raw);
    if (!t.empty()) {
      size_t lead = 0;
      while (lead < raw.size() && is_space(raw[lead])) ++lead;
      out.push_back({static_cast<int>(lead / 2), t});
    }
    pos = nl + 1;
  }
  return out;
}

constexpr std::array<std::string_view, 12> kSystemItems = {
    "about", "services", "hide", "hide-others", "show-all", "cut",
    "copy",  "paste",    "select-all", "minimize", "zoom", "front"};

// Empty fields are kept so that positions hold: "save||x" gives "save", "" and "x".
std::vector<std::string> split_fields(std::string_view t) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (true) {
    size_t bar = t.find('|', pos);
    f.emplace_back(trim(t.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos)));
    if (bar == std::string_view::npos) break;
    pos = bar + 1;
  }
  return f;
}

// Builds one line; false means the line is a submenu title.
bool build_line(std::string_view t, Node& n) {
  // "@quit" and "@recent" are not in kSystemItems, so they must be matched before the general "@"
  // test, which would turn them into separators.
  if (t == "---") {
    n.kind = NodeKind::Separator;
  } else if (t == "@quit") {
    n.kind = NodeKind::Quit;
    n.id = "quit";
    n.label = "Quit " + std::string(kProductName);
    n.keys = "\u2318Q";
  } else if (t == "@recent") {
    n.kind = NodeKind::Recent;
  } else if (t.front() == '@') {
    std::string_view name = t.substr(1);
    if (is_system_item(name)) {
      n.kind = NodeKind::System;
      n.name = std::string(name);
    } else {
      // An unknown "@" name becomes a separator instead of a submenu with that title.
      n.kind = NodeKind::Separator;
    }
  } else if (t.find('|') != std::string_view::npos) {
    auto f = split_fields(t);
    n.kind = NodeKind::Command;
    // Missing trailing fields read as empty, so "save | Save" is a plain command without keys.
    n.id = f[0];
    n.label = f.size() > 1 ? f[1] : "";
    n.keys = f.size() > 2 ? f[2] : "";
    std::string flag = f.size() > 3 ? f[3] : "";
    n.flag = flag == "check" ? Flag::Check : flag == "native" ? Flag::Native : Flag::Plain;
  } else {
    return false;
  }
  return true;
}

// Handles lines from up to but not including to. A line owns the deeper lines right after it; they
// become children under a submenu title and are passed over under any other kind. Depths are only
// compared, so a step from 1 to 3 still nests one level.
std::vector<Node> build_run(const std::vector<Line>& lines, size_t from, size_t to) {
  std::vector<Node> out;
  size_t i = from;
  while (i < to) {
    size_t end = i + 1;
    while (end < to && lines[end].depth > lines[i].depth) ++end;
    Node n;
    if (!build_line(lines[i].text, n)) {
      n.kind = NodeKind::Submenu;
      n.label = std::string(lines[i].text);
      n.children = build_run(lines, i + 1, end);
    }
    out.push_back(std::move(n));
    i = end;
  }
  return out;
}

// The key name of the menu text or of an override, as GTK's key name.
std::string gtk_key_name(std::string_view key) {
  static const std::map<std::string_view, std::string_view> names = {
      {",", "comma"},        {"=", "equal"},          {"-", "minus"},     {"+", "plus"},
      {"[", "bracketleft"},  {"]", "bracketright"},   {"/", "slash"},     {"\\", "backslash"},
      {"`", "grave"},        {".", "period"},         {";", "semicolon"}, {"'", "apostrophe"},
      {"_", "underscore"},   {")", "parenright"},     {"(", "parenleft"}, {"~", "asciitilde"},
      {"Backquote", "grave"}, {"Backslash", "backslash"}, {"Up", "Up"}, {"Down", "Down"},
      {"Left", "Left"},      {"Right", "Right"},      {"Space", "space"}, {"Tab", "Tab"},
      {"Enter", "Return"},   {"Escape", "Escape"},    {"Delete", "Delete"}, {"Backspace", "BackSpace"},
      {"Home", "Home"},      {"End", "End"},          {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"},
  };
  if (auto it = names.find(key); it != names.end()) return std::string(it->second);
  // Letters are lowered, so "S" gives "s" and Shift comes only from a written modifier. The casts
  // matter because the cctype functions are undefined for negative char values.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
  if (key.size() >= 2 && key[0] == 'F' &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::string(key);
  // Empty means an unknown key and makes gtk_accelerator drop the whole shortcut.
  return "";
}

}  // namespace

// Returns the text between the backtick after "name = " and the next one. A missing marker gives
// an empty string, and a missing closing backtick takes the rest of the file.
std::string extract_template(std::string_view file, std::string_view name) {
  std::string marker = std::string(name) + " = `";
  size_t at = file.find(marker);
  if (at == std::string_view::npos) return "";
  size_t start = at + marker.size();
  size_t end = file.find('`', start);
  return std::string(file.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

bool is_system_item(std::string_view name) {
  return std::find(kSystemItems.begin(), kSystemItems.end(), name) != kSystemItems.end();
}

std::vector<TopMenu> parse_menu_text(std::string_view text) {
  auto lines = read_lines(text);
  std::vector<TopMenu> menus;
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].depth != 0) {  // lines before the first title belong to no menu
      ++i;
      continue;
    }
    // The title's menu runs to the next depth 0 line or the end of the text.
    size_t end = i + 1;
    while (end < lines.size() && lines[end].depth != 0) ++end;
    menus.push_back({std::string(lines[i].text), build_run(lines, i + 1, end)});
    i = end;
  }
  return menus;
}

std::string keys_to_accelerator(std::string_view keys) {
  static const std::array<std::pair<std::string_view, std::string_view>, 4> glyphs = {{
      {"\u2303", "Ctrl"}, {"\u2325", "Alt"}, {"\u21E7", "Shift"}, {"\u2318", "CmdOrCtrl"}}};
  std::string out;
  std::string_view rest = trim(keys);
  bool more = true;
  while (more) {
    more = false;
    for (auto [glyph, word] : glyphs) {
      if (rest.starts_with(glyph)) {
        out += word;
        out += '+';
        rest.remove_prefix(glyph.size());
        more = true;
        break;  // written order, one glyph at a time
      }
    }
  }
  if (rest.empty() && out.empty()) return "";
  return out + std::string(rest);
}

namespace {

// "key | value" lines; lines without a bar or with an empty side are passed over.
std::map<std::string, std::string> read_table(std::string_view text) {
  std::map<std::string, std::string> out;
  for (const Line& l : read_lines(text)) {
    size_t bar = l.text.find('|');
    if (bar == std::string_view::npos) continue;
    std::string key(trim(l.text.substr(0, bar)));
    std::string value(trim(l.text.substr(bar + 1)));
    // The split is at the first bar, so a value may contain more of them. When a key repeats, the
    // last usable line wins.
    if (!key.empty() && !value.empty()) out[key] = value;
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> parse_linux_keys(std::string_view text) { return read_table(text); }

std::map<std::string, std::string> parse_linux_labels(std::string_view text) { return read_table(text); }

// Modifiers come out in a fixed order whatever order they were written in: "Shift+CmdOrCtrl+S"
// gives "<Control><Shift>s". Ctrl, CmdOrCtrl and Cmd all set the same flag, so using two of them
// adds one "<Control>". An unknown modifier or key gives an empty string, never a partial
// shortcut.
std::string gtk_accelerator(std::string_view accel) {
  accel = trim(accel);
  if (accel.empty()) return "";
  // The key itself may be "+": the last "+" that is not the final character
  // separates the modifiers from the key.
  size_t cut = accel.size() >= 2 && accel.back() == '+' ? accel.rfind('+', accel.size() - 2) : accel.rfind('+');
  // For "Ctrl++" cut is 4, which leaves "Ctrl" as the modifiers and "+" as the key.
  std::string_view key = cut == std::string_view::npos ? accel : accel.substr(cut + 1);
  bool ctrl = false, alt = false, shift = false;
  if (cut != std::string_view::npos) {
    std::string_view mods = accel.substr(0, cut);
    size_t pos = 0;
    while (pos <= mods.size()) {
      size_t plus = mods.find('+', pos);
      std::string_view m = mods.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
      if (m == "Ctrl" || m == "CmdOrCtrl" || m == "Cmd") ctrl = true;
      else if (m == "Alt") alt = true;
      else if (m == "Shift") shift = true;
      else return "";
      if (plus == std::string_view::npos) break;
      pos = plus + 1;
    }
  }
  std::string name = gtk_key_name(key);
  if (name.empty()) return "";
  std::string out;
  if (ctrl) out += "<Control>";
  if (alt) out += "<Alt>";
  if (shift) out += "<Shift>";
  return out + name;
}

std::string linux_accelerator(const std::string& key, std::string_view keys,
                              const std::map<std::string, std::string>& overrides) {
  // An override is final: if it cannot be converted the result is empty, and the item's own keys
  // are not tried.
  if (auto it = overrides.find(key); it != overrides.end()) return gtk_accelerator(it->second);
  return gtk_accelerator(keys_to_accelerator(keys));
}

}  // namespace tolvane::menu
