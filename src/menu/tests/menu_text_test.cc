/*
 * Checks the pure functions that turn the menu text into nodes and its key glyphs into GTK
 * accelerators. One group parses the shipped text and pins its counts, which have to be updated
 * whenever that text changes; another feeds in short texts to show single rules. Shortcuts go from
 * glyphs to words to GTK syntax, and linux_accelerator puts the override table in front of that
 * chain.
 */
#include <gtest/gtest.h>

#include <set>

#include "menu/menu_source.h"
#include "menu/menu_text.h"

namespace tolvane::menu {
namespace {

// `checks`, `natives` and `plain` split up `commands`: 27 + 1 + 173 = 201. Quit, recent and system
// items are counted apart from them.
struct Counts {
  int submenus = 0, commands = 0, checks = 0, natives = 0, plain = 0, with_keys = 0, systems = 0, separators = 0,
      quits = 0, recents = 0, depth = 0;
};

// Adds to the same Counts at every level, so one object can gather several menus. The direct
// children of a top menu are at depth 1, and `depth` keeps the deepest level reached.
void count(const std::vector<Node>& nodes, Counts& c, int depth) {
  c.depth = std::max(c.depth, depth);
  for (const Node& n : nodes) {
    switch (n.kind) {
      case NodeKind::Submenu: ++c.submenus; count(n.children, c, depth + 1); break;
      case NodeKind::Separator: ++c.separators; break;
      case NodeKind::System: ++c.systems; break;
      case NodeKind::Quit: ++c.quits; break;
      case NodeKind::Recent: ++c.recents; break;
      case NodeKind::Command:
        // The choice below yields the counter itself, not a copy, so exactly one of the three goes
        // up for each command.
        ++c.commands;
        if (!n.keys.empty()) ++c.with_keys;
        (n.flag == Flag::Check ? c.checks : n.flag == Flag::Native ? c.natives : c.plain)++;
        break;
    }
  }
}

TEST(MenuText, ShippedTextHasItsShape) {
  auto menus = parse_menu_text(shipped_menu_text());
  std::vector<std::string> titles;
  Counts c;
  for (const TopMenu& m : menus) {
    titles.push_back(m.title);
    count(m.children, c, 1);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Tolvane", "File", "Edit", "Paragraph", "Format", "View", "Themes",
                                              "Window", "Help"}));
  // The nine top menus are TopMenu values and not nodes, so they are not among these 19.
  EXPECT_EQ(c.submenus, 19);
  EXPECT_EQ(c.commands, 201);
  EXPECT_EQ(c.checks, 27);
  EXPECT_EQ(c.natives, 1);
  EXPECT_EQ(c.plain, 173);
  EXPECT_EQ(c.with_keys, 84);
  EXPECT_EQ(c.systems, 12);
  EXPECT_EQ(c.quits, 1);
  EXPECT_EQ(c.recents, 1);
  EXPECT_EQ(c.separators, 46);
  EXPECT_EQ(c.depth, 3);
  const Node& quit = menus.front().children.back();
  EXPECT_EQ(quit.kind, NodeKind::Quit);
  EXPECT_EQ(quit.label, "Quit Tolvane");
}

// The id is what a click reports and what the action is named after, so two items with one id
// could not be told apart. insert gives false for an id already seen.
TEST(MenuText, ShippedIdsAreUnique) {
  std::set<std::string> ids;
  for (const TopMenu& m : parse_menu_text(shipped_menu_text()))
    walk(m.children, [&](const Node& n) {
      if (n.kind == NodeKind::Command) EXPECT_TRUE(ids.insert(n.id).second) << n.id;
    });
  EXPECT_EQ(ids.size(), 201u);
}

struct LineCase {
  const char* line;
  NodeKind kind;
  const char* id;
  const char* label;
  const char* keys;
  Flag flag;
};

// A system name must match as a whole: "@hide" is a system item while "@hidden" and a bare "@"
// fall back to separators. A line without a bar is a submenu, an empty id is allowed, and a field
// after the flag is ignored.
TEST(MenuText, ReadsEachKindOfLine) {
  const LineCase cases[] = {
      {"@hide", NodeKind::System, "", "", "", Flag::Plain},
      {"@hidden", NodeKind::Separator, "", "", "", Flag::Plain},
      {"@", NodeKind::Separator, "", "", "", Flag::Plain},
      {"---", NodeKind::Separator, "", "", "", Flag::Plain},
      {"@recent", NodeKind::Recent, "", "", "", Flag::Plain},
      {"save | Save | \u2318S", NodeKind::Command, "save", "Save", "\u2318S", Flag::Plain},
      {"save | Save", NodeKind::Command, "save", "Save", "", Flag::Plain},
      {"outline | Outline | \u2303\u23181 | check", NodeKind::Command, "outline", "Outline", "\u2303\u23181", Flag::Check},
      {"fullscreen | Enter Full Screen | \u2303\u2318F | native | x", NodeKind::Command, "fullscreen",
       "Enter Full Screen", "\u2303\u2318F", Flag::Native},
      {"| empty", NodeKind::Command, "", "empty", "", Flag::Plain},
      {"Open Recent", NodeKind::Submenu, "", "Open Recent", "", Flag::Plain},
  };
  for (const LineCase& c : cases) {
    // The line is indented under a title because an unindented one would itself be read as a
    // title.
    auto menus = parse_menu_text(std::string("M\n  ") + c.line + "\n");
    ASSERT_EQ(menus.size(), 1u) << c.line;
    ASSERT_EQ(menus[0].children.size(), 1u) << c.line;
    const Node& n = menus[0].children[0];
    EXPECT_EQ(n.kind, c.kind) << c.line;
    EXPECT_EQ(n.id, c.id) << c.line;
    EXPECT_EQ(n.label, c.label) << c.line;
    EXPECT_EQ(n.keys, c.keys) << c.line;
    EXPECT_EQ(n.flag, c.flag) << c.line;
  }
}

TEST(MenuText, NestingSkipsChildrenOfItemsAndTitlesStayTitles) {
  // "skipped" is indented below a command, which cannot have children, so it is dropped and "next"
  // becomes the third child. Unindented lines are taken whole: "a | b" is not split and "@odd" is
  // no system item.
  auto menus = parse_menu_text(
      "a | b\n  Open Recent\n    @recent\n    ---\n    clear-recent | Clear Items\n  save | Save\n"
      "    skipped | Skipped\n  next | Next\n@odd\n");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].title, "a | b");
  EXPECT_EQ(menus[1].title, "@odd");
  ASSERT_EQ(menus[0].children.size(), 3u);
  const Node& recent = menus[0].children[0];
  ASSERT_EQ(recent.kind, NodeKind::Submenu);
  ASSERT_EQ(recent.children.size(), 3u);
  EXPECT_EQ(recent.children[0].kind, NodeKind::Recent);
  EXPECT_EQ(recent.children[2].id, "clear-recent");
  EXPECT_EQ(menus[0].children[2].id, "next");
}

TEST(MenuText, ExtractsTheTemplateAfterTheMarker) {
  EXPECT_EQ(extract_template("x MENU_SPEC = `A\n  b | B` y", "MENU_SPEC"), "A\n  b | B");
  EXPECT_EQ(extract_template("MENU_SPEC = `unterminated", "MENU_SPEC"), "unterminated");
  // The blanks around the equals sign are part of the marker, so this text has no match.
  EXPECT_EQ(extract_template("MENU_SPEC=`no blanks`", "MENU_SPEC"), "");
  EXPECT_TRUE(parse_menu_text(extract_template("nothing here", "MENU_SPEC")).empty());
}

TEST(Accelerators, GlyphsBecomeWordsInWrittenOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"\u2325\u21E7\u2318S", "Alt+Shift+CmdOrCtrl+S"}, {"\u2318Up", "CmdOrCtrl+Up"},
      {"\u2303\u21E7Backquote", "Ctrl+Shift+Backquote"}, {"F8", "F8"},
      {"\u2318,", "CmdOrCtrl+,"},                          {"\u2318\u21E7Z", "CmdOrCtrl+Shift+Z"},
      {"", ""},
  };
  // Each glyph is replaced where it stands, so the order of the modifiers is kept, and the key
  // name passes through unchanged.
  for (auto [keys, accel] : cases) EXPECT_EQ(keys_to_accelerator(keys), accel) << keys;
}

TEST(Accelerators, WordsBecomeGtkSyntax) {
  const std::pair<const char*, const char*> cases[] = {
      {"Alt+Shift+CmdOrCtrl+S", "<Control><Alt><Shift>s"},
      {"Ctrl+CmdOrCtrl+1", "<Control>1"},
      {"CmdOrCtrl+,", "<Control>comma"},
      {"CmdOrCtrl+=", "<Control>equal"},
      {"Shift+CmdOrCtrl+-", "<Control><Shift>minus"},
      {"CmdOrCtrl+[", "<Control>bracketleft"},
      {"CmdOrCtrl+Backslash", "<Control>backslash"},
      {"Ctrl+Backquote", "<Control>grave"},
      {"Ctrl+Alt+/", "<Control><Alt>slash"},
      {"Ctrl++", "<Control>plus"},
      {"Alt+Up", "<Alt>Up"},
      {"F11", "F11"},
      {"Meta+S", ""},
      {"CmdOrCtrl+Nope", ""},
  };
  // The modifiers come out as Control, Alt, Shift in whatever order they were written, and Ctrl
  // with CmdOrCtrl gives one Control. In "Ctrl++" the last plus is the key. An unknown modifier or
  // key makes the whole result empty.
  for (auto [in, out] : cases) EXPECT_EQ(gtk_accelerator(in), out) << in;
}

TEST(Accelerators, LinuxOverridesWinOverTheText) {
  auto keys = parse_linux_keys("outline | Ctrl+Alt+1\n@cut | Ctrl+X\nbroken\n");
  // Without the override both glyphs would become Ctrl and give "<Control>1".
  EXPECT_EQ(linux_accelerator("outline", "\u2303\u23181", keys), "<Control><Alt>1");
  EXPECT_EQ(linux_accelerator("@cut", "", keys), "<Control>x");
  EXPECT_EQ(linux_accelerator("save", "\u2318S", keys), "<Control>s");
  EXPECT_EQ(linux_accelerator("rename", "", keys), "");
  // "broken" has no bar and is left out, so two entries remain.
  EXPECT_EQ(keys.size(), 2u);
}

TEST(Accelerators, ShippedLinuxShortcutsNeverRepeat) {
  auto overrides = shipped_linux_keys();
  std::map<std::string, std::string> seen;  // accelerator -> who
  // Items without a shortcut are skipped, or they would all clash on "". emplace keeps the first
  // owner, so the message can name both.
  auto add = [&](const std::string& who, const std::string& accel) {
    if (accel.empty()) return;
    auto [it, fresh] = seen.emplace(accel, who);
    EXPECT_TRUE(fresh) << who << " and " << it->second << " share " << accel;
  };
  for (const TopMenu& m : parse_menu_text(shipped_menu_text()))
    walk(m.children, [&](const Node& n) {
      // The native item is looked up with empty keys, so it gets a shortcut only from the override
      // table and not from the keys in the text.
      if (n.kind == NodeKind::Command && n.flag == Flag::Native) add(n.id, linux_accelerator(n.id, "", overrides));
      else if (n.kind == NodeKind::Command || n.kind == NodeKind::Quit) {
        std::string a = linux_accelerator(n.id, n.keys, overrides);
        if (!n.keys.empty()) EXPECT_FALSE(a.empty()) << n.id << " lost its shortcut";
        add(n.id, a);
      } else if (n.kind == NodeKind::System) add("@" + n.name, linux_accelerator("@" + n.name, "", overrides));
    });
  EXPECT_EQ(seen.size(), 84u + 1 /* quit */ + 4 /* clipboard items */);
}

}  // namespace
}  // namespace tolvane::menu
