/*
 * Builds the GTK menu bar from the menu text and routes its items to callbacks. The constructor
 * parses the text, and fill makes the sections, one action per distinct command or system item,
 * and the shortcuts; install then hands the bar and shortcuts to the application. An activated
 * action reaches on_activate, which uses its Hook to choose the command or the system callback.
 * Later calls only change action states and the recent section. run_system_item separately carries
 * out system items on the windows.
 */
#include "menu/gtk_menu.h"

#include <algorithm>

#include <webkit2/webkit2.h>

namespace tolvane::menu {
namespace {

constexpr std::string_view kCommandPrefix = "cmd-";
constexpr std::string_view kSystemPrefix = "sys-";
constexpr const char* kRecentAction = "open-recent";

struct Hook {
  MenuCallbacks* callbacks;
  std::string value;  // command id or system name
  bool system;
};

// The order of tests matters: system hooks go to on_system whatever the parameter, a string
// parameter means a recent file, and the rest report the stored id. A callback that is not set is
// skipped.
void on_activate(GSimpleAction*, GVariant* parameter, gpointer data) {
  auto* hook = static_cast<Hook*>(data);
  if (hook->system) {
    if (hook->callbacks->on_system) hook->callbacks->on_system(hook->value);
  } else if (parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) {
    // Open Recent: the target is the path.
    std::string id = std::string(kRecentPrefix) + g_variant_get_string(parameter, nullptr);
    if (hook->callbacks->on_command) hook->callbacks->on_command(id);
  } else if (hook->callbacks->on_command) {
    hook->callbacks->on_command(hook->value);
  }
}

// GLib calls this when the handler's closure goes away, so disconnecting a handler also frees its
// Hook.
void free_hook(gpointer data, GClosure*) { delete static_cast<Hook*>(data); }

void append_item(GMenu* section, const std::string& label, const std::string& action) {
  GMenuItem* item = g_menu_item_new(menu_label(label).c_str(), nullptr);
  // Without an action the item is still shown but does nothing.
  if (!action.empty()) g_menu_item_set_detailed_action(item, ("app." + action).c_str());
  g_menu_append_item(section, item);
  g_object_unref(item);
}

// Linux names of the system items that mean something here. The others
// (Services, Hide Others, Bring All to Front) are the Mac's own and are left out.
const char* system_label(std::string_view name) {
  static const std::map<std::string_view, const char*> labels = {
      {"about", "About Tolvane"}, {"hide", "Hide Tolvane"},     {"show-all", "Show All"},
      {"cut", "Cut"},             {"copy", "Copy"},             {"paste", "Paste"},
      {"select-all", "Select All"}, {"minimize", "Minimize"}, {"zoom", "Zoom"}};
  auto it = labels.find(name);
  return it == labels.end() ? nullptr : it->second;
}

}  // namespace

std::string menu_label(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    // GTK reads a single underscore as a mnemonic mark, so "my_file" has to be passed as
    // "my__file" to show as written.
    if (c == '_') out += '_';
  }
  return out;
}

GtkMenu::GtkMenu(GActionMap* actions, std::string_view text, const std::map<std::string, std::string>& linux_keys,
                 const std::map<std::string, std::string>& linux_labels, MenuCallbacks callbacks)
    : actions_(actions),
      linux_keys_(linux_keys),
      linux_labels_(linux_labels),
      callbacks_(std::move(callbacks)),
      bar_(g_menu_new()) {
  // Registered even when the menu has no recent section. Its stored value is empty because the
  // path arrives as the action's parameter.
  GSimpleAction* recent = g_simple_action_new(kRecentAction, G_VARIANT_TYPE_STRING);
  add_action("", recent);
  for (const TopMenu& top : parse_menu_text(text)) {
    GMenu* menu = g_menu_new();
    fill(menu, top.children);
    g_menu_append_submenu(bar_, menu_label(top.title).c_str(), G_MENU_MODEL(menu));
    g_object_unref(menu);
  }
}

GtkMenu::~GtkMenu() {
  // Hooks point at callbacks_ inside this object, so the handlers must be gone before it is. The
  // action map holds its own references, and actions left there no longer call back.
  for (auto [object, id] : handlers_) {
    g_signal_handler_disconnect(object, id);
    g_object_unref(object);
  }
  if (recent_) g_object_unref(recent_);
  g_object_unref(bar_);
}

void GtkMenu::add_action(const std::string& value, GSimpleAction* action) {
  const char* name = g_action_get_name(G_ACTION(action));
  bool system = std::string_view(name).starts_with(kSystemPrefix);
  // The Hook keeps the address of callbacks_, so this object must stay where it is while handlers
  // are connected.
  auto* hook = new Hook{&callbacks_, value, system};
  gulong id = g_signal_connect_data(action, "activate", G_CALLBACK(on_activate), hook, free_hook, GConnectFlags(0));
  // The reference from g_simple_action_new is kept here until the destructor. The action pointers
  // in check_actions_ and command_actions_ borrow it.
  handlers_.emplace_back(G_OBJECT(action), id);  // keeps a reference
  g_action_map_add_action(actions_, G_ACTION(action));
}

void GtkMenu::add_accel(const std::string& action, const std::string& key, std::string_view keys) {
  std::string accel = linux_accelerator(key, keys, linux_keys_);
  // Tells a shortcut that was asked for but could not be turned into an accelerator, which is
  // recorded, from an item that simply has none.
  bool has_keys = !keys.empty() || linux_keys_.count(key);
  if (accel.empty()) {
    if (has_keys) rejected_.push_back(key);
    return;
  }
  guint keyval = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(accel.c_str(), &keyval, &mods);
  // GTK reports an accelerator it cannot parse as key value 0.
  if (keyval == 0) {
    rejected_.push_back(key);
    return;
  }
  accels_.push_back({"app." + action, accel});
}

void GtkMenu::fill(GMenu* menu, const std::vector<Node>& nodes) {
  GMenu* section = g_menu_new();
  // The parent menu takes its own reference to the section, so ours is dropped and a fresh section
  // started for the items that follow.
  auto flush = [&] {
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    section = g_menu_new();
  };
  for (const Node& n : nodes) {
    switch (n.kind) {
      case NodeKind::Separator:
        flush();
        break;
      case NodeKind::Recent:
        // Recent files get a section of their own, so refilling them never
        // touches the items around them.
        flush();
        if (recent_) g_object_unref(recent_);
        // Needs its own reference, since the flush below gives up the one in `section`. If the
        // text has several recent entries, the last is the one refilled.
        recent_ = G_MENU(g_object_ref(section));
        flush();
        break;
      case NodeKind::Submenu: {
        GMenu* sub = g_menu_new();
        fill(sub, n.children);
        g_menu_append_submenu(section, menu_label(n.label).c_str(), G_MENU_MODEL(sub));
        g_object_unref(sub);
        break;
      }
      case NodeKind::System: {
        const char* label = system_label(n.name);
        if (!label) break;  // no Linux counterpart
        std::string action = std::string(kSystemPrefix) + n.name;
        // Adding an action under a name already in the map would replace the first, so repeated
        // items share one action and its shortcut is added once.
        if (!g_action_map_lookup_action(actions_, action.c_str())) {
          add_action(n.name, g_simple_action_new(action.c_str(), nullptr));
          // The "@" sets system items apart from command ids in the key table; no keys come from
          // the menu text here.
          add_accel(action, "@" + n.name, "");
        }
        append_item(section, label, action);
        break;
      }
      case NodeKind::Quit:
      case NodeKind::Command: {
        // Native items share the single action "sys-fullscreen" whatever their id, and their
        // activation goes to on_system. The menu text's keys and the Linux label are not used for
        // them.
        if (n.flag == Flag::Native) {
          std::string action = std::string(kSystemPrefix) + "fullscreen";
          if (!g_action_map_lookup_action(actions_, action.c_str())) {
            add_action("fullscreen", g_simple_action_new(action.c_str(), nullptr));
            add_accel(action, n.id, "");
          }
          append_item(section, n.label, action);
          break;
        }
        auto renamed = linux_labels_.find(n.id);
        const std::string& label = renamed == linux_labels_.end() ? n.label : renamed->second;
        std::string action = std::string(kCommandPrefix) + n.id;
        // GIO action names allow only letters, digits, "-" and ".", so an id with a blank ends up
        // here. It gets no entry in command_actions_, and set_disabled does not reach it.
        if (!g_action_name_is_valid(action.c_str())) {
          append_item(section, label, "");  // an id GIO cannot name: shown, inert
          break;
        }
        bool check = n.kind == NodeKind::Command && n.flag == Flag::Check;
        // An id used in two places shares one action, so a tick or a disabled state shows in both.
        // The first occurrence settles whether it has a state and which keys it gets.
        if (!g_action_map_lookup_action(actions_, action.c_str())) {
          // Check items start unticked: the first report of a page sets the
          // real marks, and a tick before that would be a guess.
          GSimpleAction* a = check ? g_simple_action_new_stateful(action.c_str(), nullptr, g_variant_new_boolean(FALSE))
                                   : g_simple_action_new(action.c_str(), nullptr);
          add_action(n.id, a);
          if (check) check_actions_[n.id] = a;
          command_actions_[n.id] = a;
          add_accel(action, n.id, n.keys);
        }
        if (check) check_ids_.push_back(n.id);
        append_item(section, label, action);
        break;
      }
    }
  }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  g_object_unref(section);
}

void GtkMenu::install(GtkApplication* app) const {
  for (const Accel& a : accels_) {
    // GTK expects a null-terminated list, and setting it replaces any earlier shortcuts of that
    // action.
    const char* list[] = {a.accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(app, a.action.c_str(), list);
  }
  gtk_application_set_menubar(app, G_MENU_MODEL(bar_));
}

void GtkMenu::set_check(const std::string& id, bool on) {
  auto it = check_actions_.find(id);
  // Setting the state does not emit "activate", so no command is reported back. A click does not
  // tick the item by itself either, because a connected "activate" handler replaces GIO's default
  // toggle.
  if (it != check_actions_.end()) g_simple_action_set_state(it->second, g_variant_new_boolean(on));
}

void GtkMenu::set_disabled(const std::vector<std::string>& ids) {
  for (auto& [id, action] : command_actions_) {
    // `ids` is the complete list: commands missing from it are enabled again, and an empty list
    // enables them all. System items and recent files are unaffected.
    bool off = std::find(ids.begin(), ids.end(), id) != ids.end();
    g_simple_action_set_enabled(action, !off);
  }
}

void GtkMenu::set_recent(const std::vector<std::pair<std::string, std::string>>& items) {
  if (!recent_) return;
  g_menu_remove_all(recent_);
  for (const auto& [path, label] : items) {
    GMenuItem* item = g_menu_item_new(menu_label(label).c_str(), nullptr);
    // The path travels as a typed value and needs no quoting; on_activate receives it as its
    // parameter. g_variant_new_string requires valid UTF-8.
    g_menu_item_set_action_and_target_value(item, (std::string("app.") + kRecentAction).c_str(),
                                            g_variant_new_string(path.c_str()));
    g_menu_append_item(recent_, item);
    g_object_unref(item);
  }
}

namespace {

GtkWindow* active_window(GtkApplication* app) {
  for (GList* l = gtk_application_get_windows(app); l; l = l->next)
    if (gtk_window_is_active(GTK_WINDOW(l->data))) return GTK_WINDOW(l->data);
  return nullptr;
}

void find_web_view(GtkWidget* widget, gpointer data) {
  auto** found = static_cast<WebKitWebView**>(data);
  // gtk_container_forall cannot be stopped early, so once a view is found the remaining calls
  // return here. The caller must start the pointer at null.
  if (*found) return;
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    *found = WEBKIT_WEB_VIEW(widget);
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_web_view, data);
}

// The document view the Edit items act on: the focused one, else the one of
// the tab shown now (never a hidden tab's, which the first view found in the
// window may be).
WebKitWebView* focused_web_view(GtkWindow* window) {
  GtkWidget* focus = gtk_window_get_focus(window);
  // A focused view that is not drawable, such as one in a hidden tab, is passed over.
  if (focus && WEBKIT_IS_WEB_VIEW(focus) && gtk_widget_is_drawable(focus)) return WEBKIT_WEB_VIEW(focus);
  GtkWidget* shown = gtk_bin_get_child(GTK_BIN(window));
  if (shown && GTK_IS_NOTEBOOK(shown)) {
    GtkNotebook* tabs = GTK_NOTEBOOK(shown);
    // A notebook without pages gives null, which the check below handles.
    shown = gtk_notebook_get_nth_page(tabs, gtk_notebook_get_current_page(tabs));
  }
  WebKitWebView* found = nullptr;
  if (shown) find_web_view(shown, &found);
  return found;
}

}  // namespace

void run_system_item(GtkApplication* app, std::string_view name) {
  GtkWindow* active = active_window(app);
  static const std::map<std::string_view, const char*> editing = {
      {"cut", WEBKIT_EDITING_COMMAND_CUT},
      {"copy", WEBKIT_EDITING_COMMAND_COPY},
      {"paste", WEBKIT_EDITING_COMMAND_PASTE},
      {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL}};
  if (auto it = editing.find(name); it != editing.end()) {
    if (!active) return;
    if (WebKitWebView* view = focused_web_view(active)) webkit_web_view_execute_editing_command(view, it->second);
    // Editing names end here even when no view was found. Other names that match no branch below
    // do nothing.
    return;
  }
  if (name == "about") {
    gtk_show_about_dialog(active, "program-name", "Tolvane", "version", TOLVANE_VERSION, "comments",
                          "Markdown files as clean documents.", nullptr);
  } else if (name == "minimize") {
    if (active) gtk_window_iconify(active);
  } else if (name == "zoom") {
    if (!active) return;
    if (gtk_window_is_maximized(active)) gtk_window_unmaximize(active);
    else gtk_window_maximize(active);
  } else if (name == "hide") {
    for (GList* l = gtk_application_get_windows(app); l; l = l->next) gtk_window_iconify(GTK_WINDOW(l->data));
  } else if (name == "show-all") {
    // Presenting a window can reorder the application's list, so a copy is walked. The list starts
    // with the most recently focused window; going backwards presents that one last and keeps the
    // stacking order.
    GList* windows = g_list_copy(gtk_application_get_windows(app));
    for (GList* l = g_list_last(windows); l; l = l->prev) gtk_window_present(GTK_WINDOW(l->data));
    if (active) gtk_window_present(active);  // the window in front stays in front
    g_list_free(windows);
  }
}

}  // namespace tolvane::menu
