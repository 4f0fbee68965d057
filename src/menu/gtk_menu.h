// The menu bar as GIO menu models and actions, built from the menu text:
// one action per command id (check items are boolean-state actions),
// accelerators checked with gtk_accelerator_parse, separators as section
// boundaries, and Open Recent as its own section behind one action with a
// string target. Everything runs on the main thread.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu/menu_events.h"
#include "menu/menu_text.h"

namespace tolvane::menu {

struct MenuCallbacks {
  // A command item, the Quit item ("quit") or a recent item ("recent:" + path).
  std::function<void(std::string_view id)> on_command;
  // A system item by name ("about", "cut", ..., and "fullscreen" for the
  // full-screen item), which the host handles without the page.
  std::function<void(std::string_view name)> on_system;
};

struct Accel {
  std::string action;  // detailed name, "app.cmd-save"
  std::string accel;   // GTK syntax, "<Control>s"
};

class GtkMenu final : public MenuView {
 public:
  // Builds the menu bar from text into the action map (a GtkApplication or,
  // under test, any GSimpleActionGroup). Accelerators that GTK cannot parse
  // leave their item without a shortcut and are listed in rejected().
  // `linux_labels` renames the commands whose label names another desktop's things.
  GtkMenu(GActionMap* actions, std::string_view text, const std::map<std::string, std::string>& linux_keys,
          const std::map<std::string, std::string>& linux_labels, MenuCallbacks callbacks);
  ~GtkMenu() override;
  GtkMenu(const GtkMenu&) = delete;
  GtkMenu& operator=(const GtkMenu&) = delete;

  GMenuModel* model() const { return G_MENU_MODEL(bar_); }
  const std::vector<Accel>& accels() const { return accels_; }
  const std::vector<std::string>& rejected() const { return rejected_; }

  // Sets the model as the application's menu bar and registers accelerators.
  void install(GtkApplication* app) const;

  // MenuView
  std::vector<std::string> check_ids() override { return check_ids_; }
  void set_check(const std::string& id, bool on) override;
  bool has_recent() override { return recent_ != nullptr; }
  void set_recent(const std::vector<std::pair<std::string, std::string>>& items) override;
  void set_disabled(const std::vector<std::string>& ids) override;

 private:
  void fill(GMenu* menu, const std::vector<Node>& nodes);
  void add_action(const std::string& name, GSimpleAction* action);
  void add_accel(const std::string& action, const std::string& key, std::string_view keys);

  GActionMap* actions_;
  std::map<std::string, std::string> linux_keys_;
  std::map<std::string, std::string> linux_labels_;
  MenuCallbacks callbacks_;
  GMenu* bar_ = nullptr;
  GMenu* recent_ = nullptr;
  std::vector<std::string> check_ids_;
  std::map<std::string, GSimpleAction*> check_actions_;
  std::map<std::string, GSimpleAction*> command_actions_;
  std::vector<Accel> accels_;
  std::vector<std::string> rejected_;
  std::vector<std::pair<GObject*, gulong>> handlers_;
};

// Label text for a GTK menu item: "_" would start a mnemonic, so it is doubled.
std::string menu_label(std::string_view text);

// Runs a system item on the application's windows: about, hide, show-all,
// minimize, zoom, and the editing commands cut, copy, paste
// and select-all on the focused window's web view.
void run_system_item(GtkApplication* app, std::string_view name);

}  // namespace tolvane::menu
