/*
 * Builds a GtkMenu on a fresh action group and judges it from outside, through the GIO menu model
 * and action group it fills. `read` flattens the nested model into a ReadBack, so the tests can
 * count items and look up labels without walking links themselves. Activated actions come back
 * through the fixture's two callbacks, which append to `commands` and `systems`. The counts are
 * tied to the shipped menu text and have to change together with it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "menu/gtk_menu.h"
#include "menu/menu_source.h"

namespace tolvane::menu {
namespace {

struct Item {
  std::string label, action, target;
  int depth;
};

// `top` gets the titles of the submenus at depth 0 and `submenus` counts just the deeper ones, so
// the nine menus of the bar are not part of the 19 expected below.
struct ReadBack {
  std::vector<std::string> top;
  std::vector<Item> items;  // every item that carries an action or none, depth first
  int submenus = 0, sections = 0;
};

// The "s" format makes GLib hand out a newly allocated string, so it is copied and then freed. A
// missing attribute and one of another type both read as "".
std::string string_attr(GMenuModel* m, int i, const char* name) {
  gchar* v = nullptr;
  if (!g_menu_model_get_item_attribute(m, i, name, "s", &v)) return "";
  std::string out(v);
  g_free(v);
  return out;
}

// A section is no level of its own to the user, so it is read at the same depth, while a submenu
// adds one. Each link comes with a reference of its own, which is dropped once the recursion is
// done with it.
void read(GMenuModel* m, ReadBack& rb, int depth) {
  for (int i = 0; i < g_menu_model_get_n_items(m); ++i) {
    if (GMenuModel* section = g_menu_model_get_item_link(m, i, G_MENU_LINK_SECTION)) {
      ++rb.sections;
      read(section, rb, depth);
      g_object_unref(section);
    } else if (GMenuModel* sub = g_menu_model_get_item_link(m, i, G_MENU_LINK_SUBMENU)) {
      if (depth == 0) rb.top.push_back(string_attr(m, i, G_MENU_ATTRIBUTE_LABEL));
      else ++rb.submenus;
      read(sub, rb, depth + 1);
      g_object_unref(sub);
    } else {
      // The string belongs to the variant, so it must be copied into the Item before the variant
      // is released. An item without a target gets "".
      GVariant* target = g_menu_model_get_item_attribute_value(m, i, G_MENU_ATTRIBUTE_TARGET, nullptr);
      rb.items.push_back({string_attr(m, i, G_MENU_ATTRIBUTE_LABEL), string_attr(m, i, G_MENU_ATTRIBUTE_ACTION),
                          target ? g_variant_get_string(target, nullptr) : "", depth});
      if (target) g_variant_unref(target);
    }
  }
}

// `group`, `commands` and `systems` are declared before `menu`, so they exist by the time its
// constructor receives the group and the callbacks. The callbacks copy each id into a string,
// because a view may not outlive the call.
class GtkMenuTest : public ::testing::Test {
 protected:
  GtkMenuTest()
      : group(g_simple_action_group_new()),
        menu(G_ACTION_MAP(group), shipped_menu_text(), shipped_linux_keys(), shipped_linux_labels(),
             {[this](std::string_view id) { commands.emplace_back(id); },
              [this](std::string_view name) { systems.emplace_back(name); }}) {}
  ~GtkMenuTest() override { g_object_unref(group); }

  GSimpleActionGroup* group;
  std::vector<std::string> commands, systems;
  GtkMenu menu;
};

TEST_F(GtkMenuTest, ModelMatchesTheShippedText) {
  ReadBack rb;
  read(menu.model(), rb, 0);
  EXPECT_EQ(rb.top, (std::vector<std::string>{"Tolvane", "File", "Edit", "Paragraph", "Format", "View", "Themes",
                                              "Window", "Help"}));
  EXPECT_EQ(rb.submenus, 19);
  int commands_n = 0, systems_n = 0;
  std::map<std::string, std::string> labels;
  for (const Item& it : rb.items) {
    // Commands lose all eight characters of "app.cmd-", system items just "app.". So
    // "app.cmd-save-as" is filed as "save-as" and "app.sys-fullscreen" as "sys-fullscreen", and a
    // system item cannot overwrite the label of a command with the same name.
    if (it.action.starts_with("app.cmd-")) ++commands_n, labels[it.action.substr(8)] = it.label;
    else if (it.action.starts_with("app.sys-")) ++systems_n, labels[it.action.substr(4)] = it.label;
  }
  EXPECT_EQ(commands_n, 200 + 1);  // 201 commands less the full-screen item, plus Quit
  // The system items less the Mac's own (Services, Hide Others, Bring All to
  // Front), plus full screen.
  EXPECT_EQ(systems_n, 9 + 1);
  EXPECT_EQ(labels["save-as"], "Save As\u2026");
  // The lookup goes by id, and the id keeps its wording even where the label is another one on
  // Linux.
  EXPECT_EQ(labels["reveal-in-finder"], "Show in Files");
  EXPECT_EQ(labels["image-reveal"], "Show in Files");
  for (const Item& it : rb.items)
    for (std::string_view foreign : {"Finder", "Hide Others", "Bring All to Front"})
      EXPECT_EQ(it.label.find(foreign), std::string::npos) << it.label;
  EXPECT_EQ(labels["quit"], "Quit Tolvane");
  EXPECT_EQ(labels["sys-fullscreen"], "Enter Full Screen");
  EXPECT_EQ(labels["visible-br"], "Visible <br/>");
  // The same 27 that the text test counts as check items. The first and last id show that the list
  // follows the order of the text.
  EXPECT_EQ(menu.check_ids().size(), 27u);
  EXPECT_EQ(menu.check_ids().front(), "line-endings-lf");
  EXPECT_EQ(menu.check_ids().back(), "always-on-top");
}

TEST_F(GtkMenuTest, CheckItemsAreBooleanStatesStartingClear) {
  for (const std::string& id : menu.check_ids()) {
    // Inside the group an action is called "cmd-...", while the menu model refers to it as
    // "app.cmd-...". A null state would mean a missing or stateless action, so the test stops
    // there before reading a boolean from it.
    GVariant* state = g_action_group_get_action_state(G_ACTION_GROUP(group), ("cmd-" + id).c_str());
    ASSERT_NE(state, nullptr) << id;
    EXPECT_FALSE(g_variant_get_boolean(state)) << id;
    g_variant_unref(state);
  }
  menu.set_check("theme-night", true);
  GVariant* state = g_action_group_get_action_state(G_ACTION_GROUP(group), "cmd-theme-night");
  EXPECT_TRUE(g_variant_get_boolean(state));
  g_variant_unref(state);
  // Clicking a check item reports the id; the tick waits for the page.
  g_action_group_activate_action(G_ACTION_GROUP(group), "cmd-toolbar", nullptr);
  state = g_action_group_get_action_state(G_ACTION_GROUP(group), "cmd-toolbar");
  EXPECT_FALSE(g_variant_get_boolean(state));
  g_variant_unref(state);
  EXPECT_EQ(commands, (std::vector<std::string>{"toolbar"}));
}

// A call to set_disabled replaces the previous list instead of adding to it: the empty list
// enables both items again. "toolbar" is a check item, so those can be disabled too.
TEST_F(GtkMenuTest, DisabledItemsAreDisabledActionsUntilTheNextReport) {
  auto enabled = [&](const char* action) { return g_action_group_get_action_enabled(G_ACTION_GROUP(group), action); };
  menu.set_disabled({"export-epub", "toolbar"});
  EXPECT_FALSE(enabled("cmd-export-epub"));
  EXPECT_FALSE(enabled("cmd-toolbar"));
  EXPECT_TRUE(enabled("cmd-save"));
  menu.set_disabled({});
  EXPECT_TRUE(enabled("cmd-export-epub"));
  EXPECT_TRUE(enabled("cmd-toolbar"));
}

TEST_F(GtkMenuTest, ActionsReportTheirIds) {
  g_action_group_activate_action(G_ACTION_GROUP(group), "cmd-save", nullptr);
  g_action_group_activate_action(G_ACTION_GROUP(group), "cmd-quit", nullptr);
  // The new variant is floating and the activation consumes it, so there is nothing to release
  // here. The path arrives among the commands with "recent:" in front.
  g_action_group_activate_action(G_ACTION_GROUP(group), "open-recent", g_variant_new_string("/a/b.md"));
  g_action_group_activate_action(G_ACTION_GROUP(group), "sys-copy", nullptr);
  g_action_group_activate_action(G_ACTION_GROUP(group), "sys-fullscreen", nullptr);
  EXPECT_EQ(commands, (std::vector<std::string>{"save", "quit", "recent:/a/b.md"}));
  EXPECT_EQ(systems, (std::vector<std::string>{"copy", "fullscreen"}));
}

TEST_F(GtkMenuTest, AcceleratorsAllParseAndNeverRepeat) {
  EXPECT_TRUE(menu.rejected().empty());
  std::map<std::string, std::string> by_action;
  std::set<std::pair<guint, int>> seen;
  for (const Accel& a : menu.accels()) {
    // gtk_accelerator_parse leaves the key at 0 when it cannot read the text, hence the check for
    // 0. Comparing the parsed key and modifiers, not the text, also finds the same shortcut
    // spelled in two ways.
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(a.accel.c_str(), &key, &mods);
    ASSERT_NE(key, 0u) << a.accel;
    EXPECT_TRUE(seen.insert({key, int(mods)}).second) << a.action << " repeats " << a.accel;
    by_action[a.action] = a.accel;
  }
  // 84 commands with keys, Quit and four clipboard items make 89. The map is keyed by action, so
  // this counts actions that have a shortcut.
  EXPECT_EQ(by_action.size(), 84u + 1 + 4);
  EXPECT_EQ(by_action["app.cmd-save"], "<Control>s");
  EXPECT_EQ(by_action["app.cmd-save-as"], "<Control><Alt><Shift>s");
  EXPECT_EQ(by_action["app.cmd-clear-format"], "<Control>backslash");
  EXPECT_EQ(by_action["app.cmd-quit"], "<Control>q");
  EXPECT_EQ(by_action["app.cmd-outline"], "<Control><Alt>1");
  EXPECT_EQ(by_action["app.sys-fullscreen"], "F11");
  EXPECT_EQ(by_action["app.sys-copy"], "<Control>c");
}

TEST_F(GtkMenuTest, OpenRecentIsItsOwnSectionAboveClearItems) {
  ReadBack before;
  read(menu.model(), before, 0);
  auto clear = std::find_if(before.items.begin(), before.items.end(),
                            [](const Item& i) { return i.action == "app.cmd-clear-recent"; });
  ASSERT_NE(clear, before.items.end());
  menu.set_recent({{"/a/b_c.md", "b_c.md"}, {"/c/d.md", "d.md"}});
  // The second call has one path in common with the first. Two items remain, in the order of the
  // second list, so the call replaces the items and does not merge them.
  menu.set_recent({{"/x/y.md", "y.md"}, {"/a/b_c.md", "b_c.md"}});
  ReadBack after;
  read(menu.model(), after, 0);
  std::vector<Item> recent;
  for (const Item& i : after.items)
    if (i.action == "app.open-recent") recent.push_back(i);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].target, "/x/y.md");
  EXPECT_EQ(recent[1].label, "b__c.md");  // "_" is not a mnemonic here
  // Gives the index of the first item with this action and target; one that is not found gets the
  // length of the list.
  auto pos = [&](const char* action, const char* target) {
    return std::find_if(after.items.begin(), after.items.end(),
                        [&](const Item& i) { return i.action == action && i.target == target; }) -
           after.items.begin();
  };
  EXPECT_LT(pos("app.open-recent", "/a/b_c.md"), pos("app.cmd-clear-recent", ""));
  // Compared with the menu before any recent files were set, exactly the two items are added and
  // nothing else comes or goes.
  EXPECT_EQ(after.items.size(), before.items.size() + 2);
}

TEST(GtkMenuText, WithoutTheMarkerTheBarIsEmpty) {
  GSimpleActionGroup* group = g_simple_action_group_new();
  {
    // The callbacks can stay empty because no action is activated. The inner scope ends the menu
    // before the test gives up its reference to the group.
    GtkMenu menu(G_ACTION_MAP(group), "", {}, {}, {});
    EXPECT_EQ(g_menu_model_get_n_items(menu.model()), 0);
    EXPECT_TRUE(menu.check_ids().empty());
    EXPECT_FALSE(menu.has_recent());
  }
  g_object_unref(group);
}

TEST(GtkMenuText, UnparsableKeysLeaveTheItemWithoutAShortcut) {
  GSimpleActionGroup* group = g_simple_action_group_new();
  {
    // "Nope" is no key name, so "a" is reported as rejected but keeps its action and can still be
    // clicked. The single accelerator is that of "b": neither line with "@" contributes one, and
    // "@hidden" is read as a separator.
    GtkMenu menu(G_ACTION_MAP(group), "M\n  a | A | \u2318Nope\n  b | B | \u2318B\n  @hidden\n  @services\n", {}, {}, {});
    EXPECT_EQ(menu.rejected(), (std::vector<std::string>{"a"}));
    ASSERT_EQ(menu.accels().size(), 1u);
    EXPECT_EQ(menu.accels()[0].action, "app.cmd-b");
    EXPECT_TRUE(g_action_group_has_action(G_ACTION_GROUP(group), "cmd-a"));
  }
  g_object_unref(group);
}

}  // namespace
}  // namespace tolvane::menu
