/*
 * Connects MenuEvents, which decides what a click or a page event does, to the real windows and
 * the GTK menu. AppMenuHost answers its questions and carries out its orders through the platform,
 * the documents and the page events. install builds that host, then the menu, then MenuEvents on
 * top of both, and keeps all three in one static. Clicks arrive through the menu callbacks and
 * page events through the listeners, and both end in the same MenuEvents object; system items
 * other than full screen skip it and go to run_system_item.
 */
#include "menu/install.h"

#include <sys/stat.h>

#include <algorithm>

#include "menu/gtk_menu.h"
#include "menu/menu_source.h"
#include "platform/gtk/gtk_platform.h"
#include "windows/page_mail.h"
#include "windows/windows.h"

namespace tolvane::menu {
namespace {

constexpr const char* kKeepAboveKey = "tolvane-keep-above";

// The windows of this run as the menu sees them.
class AppMenuHost final : public MenuHost {
 public:
  // The cast gives null when the platform is not the GTK one. toplevel() then returns null for
  // every label, so full screen and keep-above changes do nothing.
  explicit AppMenuHost(windows::AppContext& c)
      : c_(c), gtk_(dynamic_cast<platform::GtkPlatform*>(&c.host.platform)) {}

  std::optional<std::string> focused_window() override { return c_.host.platform.focused_label(); }
  std::vector<std::string> window_labels() override { return c_.host.platform.window_labels(); }
  bool window_exists(const std::string& label) override {
    auto labels = window_labels();
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  }
  bool page_listens(const std::string& label, std::string_view event) override {
    return c_.host.events.page_listens(label, std::string(event));
  }
  void emit(const std::string& label, std::string_view event, const std::string& payload) override {
    // A command waits for a page that does not listen yet (one reloading
    // after a crash, say) rather than being lost.
    if (event == kMenuEvent) (void)windows::send_to_page(c_.host, label, std::string(event), payload);
    else (void)c_.host.platform.emit_to(label, std::string(event), payload);
  }
  void new_window() override { (void)windows::create_document_window(c_.host, std::nullopt, false, true); }
  void open_path(const std::string& path) override { (void)windows::open_path(c_.host, path); }
  // With no windows this is false, so Quit exits without asking.
  bool any_dirty() override {
    return c_.host.docs.with([](windows::DocsData& d) {
      return std::any_of(d.windows.begin(), d.windows.end(), [](const auto& w) { return w.second.dirty; });
    });
  }
  // A label the platform has no flags for counts as not full screen.
  bool is_fullscreen(const std::string& label) override {
    auto f = c_.host.platform.flags(label);
    return f && f->fullscreen;
  }
  void set_fullscreen(const std::string& label, bool on) override {
    if (GtkWindow* w = toplevel(label)) on ? gtk_window_fullscreen(w) : gtk_window_unfullscreen(w);
  }
  // GTK cannot be asked whether a window is kept above, so the window carries
  // the state the menu last gave it.
  bool is_keep_above(const std::string& label) override {
    GtkWindow* w = toplevel(label);
    return w && g_object_get_data(G_OBJECT(w), kKeepAboveKey) != nullptr;
  }
  void set_keep_above(const std::string& label, bool on) override {
    GtkWindow* w = toplevel(label);
    if (!w) return;
    gtk_window_set_keep_above(w, on);
    // Storing nullptr removes the entry, so is_keep_above only has to test for its presence. Both
    // methods must use the same key.
    g_object_set_data(G_OBJECT(w), kKeepAboveKey, on ? GINT_TO_POINTER(1) : nullptr);
  }
  void ask_quit(std::function<void(bool)> answer) override {
    platform::MessageOptions o;
    // The question itself is the primary text; GTK shows no title on a
    // dialog that belongs to no window.
    o.title = "Quit anyway?";
    o.message = "Quit anyway?";
    o.detail = "You have unsaved changes.";
    o.kind = "warning";
    o.ok_label = "Quit Anyway";
    o.cancel_label = "Cancel";
    // MenuEvents stays in its Asking phase, where it ignores further Quits, until answer runs.
    c_.host.platform.message_dialog("", o, std::move(answer));
  }
  void exit_app(int code) override { c_.exit(code); }
  void after(unsigned ms, std::function<void()> job) override {
    // GLib carries a single pointer, so the job moves to the heap and the timeout source owns it.
    // G_SOURCE_REMOVE makes it run once, and the destroy callback then frees it.
    auto* heap = new std::function<void()>(std::move(job));
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, +[](gpointer data) -> gboolean {
      (*static_cast<std::function<void()>*>(data))();
      return G_SOURCE_REMOVE;
    }, heap, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
  bool is_regular_file(const std::string& path) override {
    struct stat st {};
    // stat follows links, so a link to a regular file passes, while a directory, a dangling link
    // or a missing path does not. st is read only after stat succeeds.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

 private:
  GtkWindow* toplevel(const std::string& label) const { return gtk_ ? gtk_->toplevel_window(label) : nullptr; }

  windows::AppContext& c_;
  platform::GtkPlatform* gtk_;
};

// Member order matters: events holds references to the host and the menu, and members are
// destroyed last to first, so it goes before them.
struct Installed {
  std::unique_ptr<AppMenuHost> host;
  std::unique_ptr<GtkMenu> menu;
  std::unique_ptr<MenuEvents> events;
};

}  // namespace

void install(windows::AppContext& context) {
  // Lives for the whole run: the menu bar is never rebuilt.
  static Installed installed;
  // A second call does nothing, so actions and listeners are not registered twice.
  if (installed.menu) return;
  GtkApplication* app = context.app;
  // The host keeps a reference to context, so context must outlive the menu.
  installed.host = std::make_unique<AppMenuHost>(context);
  MenuCallbacks callbacks{
      [](std::string_view id) { installed.events->on_menu_event(id); },
      [app](std::string_view name) {
        if (name == "fullscreen") installed.events->run_native_command("fullscreen");
        else run_system_item(app, name);
      }};
  installed.menu = std::make_unique<GtkMenu>(G_ACTION_MAP(app), shipped_menu_text(), shipped_linux_keys(),
                                             shipped_linux_labels(), std::move(callbacks));
  // The callbacks above dereference events when they run, so it has to be set before any menu
  // action can fire.
  installed.events = std::make_unique<MenuEvents>(*installed.host, *installed.menu);
  installed.menu->install(app);
  // Only the events pages send to the host are listed; "menu" and "before-quit" go the other way.
  for (std::string_view event : {kMenuStateEvent, kMenuRecentEvent, kNativeCommandEvent, kQuitReadyEvent}) {
    std::string name(event);
    context.host.events.listen(name, [name](const std::string& sender, const nlohmann::json& payload) {
      installed.events->on_page_event(sender, name, payload.dump());
    });
  }
}

}  // namespace tolvane::menu
