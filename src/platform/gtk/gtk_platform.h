// The platform interface over GTK 3 and WebKitGTK 4.1: one web context for
// every window, the app and local-file schemes, the injected bridge with its
// per-run key, windows as notebooks of document views, and the dialogs.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "lib/assets.h"
#include "platform/platform.h"

namespace tolvane::platform {

class GtkPlatform : public Platform {
 public:
  struct Options {
    std::string key;                      // per-run key the bridge must send
    std::string asset_token;              // per-run token of local-file addresses
    const assets::Table* table = nullptr;
    std::vector<std::string> scope_roots; // folders the local-file scheme serves
    bool automation = false;              // tests only: allow WebDriver sessions
    std::string automation_name;
    std::string data_dir;                 // persistent storage of the pages
  };

  GtkPlatform(GtkApplication* app, Options options);
  ~GtkPlatform() override;

  // After GTK is initialised (the application's "startup").
  void init();
  // A WebDriver session asks for a window; answers its label or empty.
  void set_automation_window_factory(std::function<std::string()> factory) { automation_factory_ = std::move(factory); }
  // The top-level window holding a label's view, or null (main thread).
  GtkWindow* toplevel_window(const std::string& label) const { return window_of(label); }
  // The web view shown for a label, or null (main thread).
  WebKitWebView* web_view(const std::string& label) const;

  void set_call_handler(CallHandler handler) override { call_handler_ = std::move(handler); }
  void set_window_event_handler(WindowEventHandler handler) override { event_handler_ = std::move(handler); }
  void set_drop_handler(DropHandler handler) override { drop_handler_ = std::move(handler); }
  Status create_window(const WindowSpec& spec) override;
  std::vector<std::string> window_labels() const override;
  bool any_window_visible() const override;
  std::optional<std::string> focused_label() const override;
  void focus_window(const std::string& label) override;
  Status show_window(const std::string& label) override;
  Status emit_to(const std::string& label, const std::string& event, const std::string& payload_json,
                 Unread unread = {}) override;
  std::optional<bool> dark_appearance(const std::string& label) override;
  Status set_background(const std::string& label, unsigned rgba) override;
  void set_document_edited(const std::string& label, bool edited) override;
  Status copy_page(const std::string& label) override;
  Status add_tab(const std::string& after_label, const std::string& new_label) override;
  Status set_title(const std::string& label, const std::string& title) override;
  std::optional<std::string> title(const std::string& label) override;
  Status request_close(const std::string& label) override;
  Status destroy_window(const std::string& label) override;
  Status start_drag(const std::string& label) override;
  Status toggle_maximize(const std::string& label) override;
  std::optional<WindowFlags> flags(const std::string& label) override;
  void set_theme(std::optional<std::string> theme) override;
  void message_dialog(const std::string& label, const MessageOptions& options,
                      std::function<void(bool ok)> done) override;
  void open_dialog(const std::string& label, const FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done) override;
  void save_dialog(const std::string& label, const FileDialogOptions& options,
                   std::function<void(std::optional<std::string>)> done) override;
  Status open_peek(const std::string& label, const std::string& url, const PeekPlace& place, bool local) override;
  void place_peek(const std::string& label, const PeekPlace& place, bool visible) override;
  void close_peek(const std::string& label) override;
  Status open_uri(const std::string& uri) override;
  Status reveal(const std::string& path) override;
  void post_main(std::function<void()> job) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

  // Runs `done` once the view has painted a frame after its page loaded or,
  // with `mark`, after the page set that performance mark (for the start-up
  // benchmark). It is given the page's timings up to that frame as JSON.
  void when_painted(const std::string& label, std::function<void(const std::string&)> done,
                    const std::string& mark = "");

  struct View;

 private:
  View* find(const std::string& label) const;
  View* find_by_manager(WebKitUserContentManager* manager) const;
  GtkWindow* window_of(const std::string& label) const;
  void refresh_titles(GtkWidget* toplevel);
  void build_toplevel(View* view);
  void release_hold(View* view);
  void recover(View* view);
  void apply_background(View* view);
  void view_destroyed(View* view);
  void toplevel_close(GtkWidget* toplevel);
  void apply_dark(bool dark);
  void read_portal_appearance();
  WebKitWebContext* peek_context(const std::string& agreed);
  void apply_peek_place(WebKitWebView* peek, const std::string& label, const PeekPlace& place);

  static void serve_app(WebKitURISchemeRequest* request, gpointer self);
  static void serve_local_file(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);

  GtkApplication* app_;
  Options options_;
  std::thread::id main_thread_;
  WebKitWebContext* context_ = nullptr;
  CallHandler call_handler_;
  WindowEventHandler event_handler_;
  DropHandler drop_handler_;
  std::function<std::string()> automation_factory_;
  mutable std::mutex views_mutex_;  // guards the label map for other threads
  std::map<std::string, std::unique_ptr<View>> views_;
  std::optional<bool> theme_override_;
  bool system_dark_ = false;
  guint portal_signal_ = 0;
  // Link previews: ephemeral, no schemes; one per origin the reader agreed to show though local ("" for none).
  std::map<std::string, WebKitWebContext*> peek_contexts_;
  std::map<std::string, WebKitWebView*> peeks_;      // one preview view per window (main thread)
};

}  // namespace tolvane::platform
