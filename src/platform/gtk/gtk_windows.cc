// Document views and the windows that show them: creation, tabs, titles,
// closing and window state.
#include "platform/gtk/gtk_internal.h"

#include "lib/app_icon.h"
#include "lib/bridge_script.h"
#include "lib/config.h"
#include "lib/startup_marks.h"

namespace tolvane::platform {

namespace {

// create_window uses this name both to register the handler and as the detail of the signal it
// connects, so a message on this channel reaches on_message.
constexpr const char* kChannel = "tolvane";
constexpr const char* kEditedMark = "\u2022 ";
// WebKitGTK's "pretty" line breaker aborts the web process on some lines of
// long unbreakable runs between inline boundaries (a row of badge links is
// enough), so every paragraph wraps the ordinary way here; headings keep
// their balanced wrapping, which is not affected.
constexpr const char* kWrapStyle =
    "*, ::before, ::after { text-wrap-style: auto !important; }\n"
    ".md-doc :is(h1, h2, h3, h4, h5, h6) { text-wrap-style: balance !important; }\n";

}  // namespace

// The pointer is borrowed: the lock covers the lookup alone, and view_destroyed frees the View
// later. Work that runs later keeps the label and looks it up again.
GtkPlatform::View* GtkPlatform::find(const std::string& label) const {
  std::lock_guard l(views_mutex_);
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : it->second.get();
}

GtkPlatform::View* GtkPlatform::find_by_manager(WebKitUserContentManager* manager) const {
  std::lock_guard l(views_mutex_);
  for (const auto& [label, v] : views_)
    if (v->manager == manager) return v.get();
  return nullptr;
}

// Null both for an unknown label and for a view that has no toplevel yet. Tabs of one window all
// answer the same GtkWindow.
GtkWindow* GtkPlatform::window_of(const std::string& label) const {
  View* v = find(label);
  return v ? GTK_WINDOW(v->toplevel) : nullptr;
}

WebKitWebView* GtkPlatform::web_view(const std::string& label) const {
  View* v = find(label);
  return v ? v->view : nullptr;
}

// A view marked by destroy_window drops out of this list at once, although find still returns it
// until its widgets are destroyed.
std::vector<std::string> GtkPlatform::window_labels() const {
  std::lock_guard l(views_mutex_);
  std::vector<std::string> out;
  for (const auto& [label, v] : views_)
    if (!v->closing) out.push_back(label);
  return out;
}

bool GtkPlatform::any_window_visible() const {
  std::lock_guard l(views_mutex_);
  for (const auto& [label, v] : views_)
    if (v->toplevel && gtk_widget_get_visible(v->toplevel)) return true;
  return false;
}

// Finds the active toplevel first, then the view whose page is that notebook's current tab, since
// several views can share one toplevel.
std::optional<std::string> GtkPlatform::focused_label() const {
  std::lock_guard l(views_mutex_);
  GtkWidget* active = nullptr;
  for (const auto& [label, v] : views_)
    if (v->toplevel && gtk_window_is_active(GTK_WINDOW(v->toplevel))) active = v->toplevel;
  if (!active) {
    // With the focus in another program no toplevel is active; GTK then names the application's
    // most recently focused window.
    GtkWindow* w = gtk_application_get_active_window(app_);
    active = w ? GTK_WIDGET(w) : nullptr;
  }
  if (!active) return std::nullopt;
  for (const auto& [label, v] : views_) {
    // The fallback window need not belong to a view. Matching the toplevel first keeps the
    // notebook cast below to windows laid out by build_toplevel.
    if (!v->toplevel || v->toplevel != active) continue;
    GtkNotebook* nb = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(active)));
    if (gtk_notebook_get_nth_page(nb, gtk_notebook_get_current_page(nb)) == v->page) return label;
  }
  return std::nullopt;
}

void GtkPlatform::refresh_titles(GtkWidget* toplevel) {
  if (!toplevel) return;
  GtkNotebook* nb = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(toplevel)));
  GtkWidget* current = gtk_notebook_get_nth_page(nb, gtk_notebook_get_current_page(nb));
  std::lock_guard l(views_mutex_);
  for (const auto& [label, v] : views_) {
    if (v->toplevel != toplevel) continue;
    // The edited mark has no GTK twin: it becomes a prefix of the title.
    std::string shown = (v->edited ? kEditedMark : "") + v->page_title;
    if (v->tab_label) gtk_label_set_text(GTK_LABEL(v->tab_label), shown.c_str());
    if (v->page == current) gtk_window_set_title(GTK_WINDOW(toplevel), shown.c_str());
  }
  gtk_notebook_set_show_tabs(nb, gtk_notebook_get_n_pages(nb) > 1);
}

// The labels are copied and the lock released first, because request_close takes the same mutex
// again through find. Each tab is asked on its own, so one that refuses keeps the window open
// while the others close.
void GtkPlatform::toplevel_close(GtkWidget* toplevel) {
  std::vector<std::string> labels;
  {
    std::lock_guard l(views_mutex_);
    for (const auto& [label, v] : views_)
      if (v->toplevel == toplevel) labels.push_back(label);
  }
  for (const std::string& label : labels) request_close(label);
}

// Prepares the content manager, the view and its signals before the load starts, and answers an
// error text or nullopt for success. Labels must be unique: storing a second View under a label
// would free the first while its signal handlers still point to it.
Status GtkPlatform::create_window(const WindowSpec& spec) {
  if (!context_) return std::string("the window system is not ready");
  if (find(spec.label)) return "a window labelled " + spec.label + " exists";
  startup_marks::note("create-window");
  auto view = std::make_unique<View>();
  // Stays valid after the unique_ptr moves into views_, since the View itself does not move. The
  // signal handlers below keep this pointer as their data.
  View* v = view.get();
  v->label = spec.label;
  v->owner = this;
  v->page_title = spec.title;

  // This reference is the View's own, beside the one the web view takes; view_destroyed gives it
  // back.
  v->manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(v->manager, kChannel, nullptr);
  g_signal_connect(v->manager, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                   G_CALLBACK(on_message), this);
  std::string script = bridge::script(options_.key, options_.asset_token);
  // Injected at document start, the bridge is there before the page's own scripts run. Embedded
  // frames do not get it.
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(v->manager, user_script);
  webkit_user_script_unref(user_script);
  // At user level, !important wins over the page's own rules, even its important ones. Within the
  // sheet the heading rule wins over the universal one by its higher specificity.
  WebKitUserStyleSheet* wrap = webkit_user_style_sheet_new(kWrapStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                           WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(v->manager, wrap);
  webkit_user_style_sheet_unref(wrap);

  // These properties can only be given at construction, so the view is made with g_object_new and
  // not configured afterwards.
  v->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                         v->manager, "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
                                         nullptr));
  watch_clicks(v->view, v->manager, options_.key);
  WebKitSettings* settings = webkit_web_view_get_settings(v->view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The variable's presence is what counts: TOLVANE_DEVTOOLS=0 turns the tools on as well.
  webkit_settings_set_enable_developer_extras(settings, g_getenv("TOLVANE_DEVTOOLS") != nullptr);

  // Returning null refuses every new web view a page asks for, including those asked for by a
  // user's click.
  g_signal_connect(v->view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  g_signal_connect(v->view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(v->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     if (e == WEBKIT_LOAD_STARTED) startup_marks::note("load-started");
                     if (e == WEBKIT_LOAD_COMMITTED) startup_marks::note("load-committed");
                     if (e == WEBKIT_LOAD_FINISHED) startup_marks::note("load-finished");
                     // A new page starts here: its number goes up and the ended mark left by a
                     // terminated process is cleared. This comes before the handler check, so it
                     // happens even when nobody listens.
                     if (e == WEBKIT_LOAD_STARTED) {
                       ++v->page_number;
                       g_object_set_data(G_OBJECT(v->view), kPageEndedKey, nullptr);
                     }
                     if (!v->owner->event_handler_) return;
                     if (e == WEBKIT_LOAD_STARTED) v->owner->event_handler_(v->label, WindowEvent::PageLoadStarted);
                     if (e == WEBKIT_LOAD_FINISHED) {
                       // Until the reload has finished, the view still counts as crashed and
                       // request_close closes it without asking the page.
                       v->crashed = false;
                       v->owner->event_handler_(v->label, WindowEvent::PageLoadFinished);
                     }
                   }),
                   v);
  g_signal_connect(v->view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     // A crashed page can no longer answer a close request.
                     v->crashed = true;
                     // The number changes when the process ends as well as when a load starts, so
                     // a crash followed by its reload raises it by two.
                     ++v->page_number;
                     g_object_set_data(G_OBJECT(v->view), kPageEndedKey, GINT_TO_POINTER(1));
                     if (v->owner->event_handler_) v->owner->event_handler_(v->label, WindowEvent::PageEnded);
                     // A process ended through the API was stopped on purpose and is not brought
                     // back; a crash or an exceeded memory limit leads to recover.
                     if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) v->owner->recover(v);
                   }),
                   v);
  g_signal_connect(v->view, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                     // Every permission a page asks for is denied; TRUE marks the request as
                     // handled, so WebKit's default handler does not run.
                     webkit_permission_request_deny(request);
                     return TRUE;
                   }),
                   nullptr);
  // Whichever way the widget is destroyed, this frees the View, so code that destroys a page must
  // not touch its View afterwards.
  g_signal_connect(v->view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     v->owner->view_destroyed(v);
                   }),
                   v);

  v->page = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(v->page), GTK_WIDGET(v->view));
  // GTK 3 widgets start hidden, and build_toplevel shows only the notebook, so the page and its
  // view are made visible here.
  gtk_widget_show_all(v->page);

  // Kept as a copy because the toplevel may be built much later from its sizes, and recover needs
  // the address again.
  v->spec = spec;
  GtkWidget* tab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  v->tab = tab;
  v->tab_label = gtk_label_new(spec.title.c_str());
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
  // The tab's button goes through request_close, so the page can refuse here just as it can when
  // the whole window is closed.
  g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     v->owner->request_close(v->label);
                   }),
                   v);
  gtk_box_pack_start(GTK_BOX(tab), v->tab_label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(tab), close, FALSE, FALSE, 0);
  gtk_widget_show_all(tab);
  // A window created hidden gets its toplevel only when it is shown, or
  // joins another window as a tab without ever being moved between windows
  // (a web view moved to another toplevel stops painting).
  g_object_ref_sink(v->page);
  g_object_ref_sink(v->tab);
  // Sinking the floating references made page and tab ours, which keeps them alive without a
  // container. The flag records that debt, so it is paid once, by release_hold or by
  // destroy_window.
  v->held = true;

  {
    std::lock_guard l(views_mutex_);
    views_[spec.label] = std::move(view);
  }
  // The view is registered before the load begins, so a callback that looks it up by label finds
  // it. A hidden view loads too, without a toplevel.
  webkit_web_view_load_uri(v->view, spec.url.c_str());
  startup_marks::note("load-asked");
  if (spec.visible) {
    build_toplevel(v);
    gtk_widget_show(v->toplevel);
    startup_marks::note("shown");
  }
  return std::nullopt;
}

void GtkPlatform::recover(View* v) {
  if (v->closing) return;
  // Reload the app; the page reopens its document with the unsaved text it
  // kept, and says what happened. A page that ends again soon after (the
  // document itself kills it) comes back without reopening the document.
  constexpr gint64 kRecoveryWindow = 30 * G_USEC_PER_SEC;
  gint64 now = g_get_monotonic_time();
  // The time moves forward with every crash, so the window slides. Crashes at 100 s, 120 s and 145
  // s give "crash", "again", "again", since each gap is under 30 s; zero means no crash so far.
  bool again = v->recovered_at != 0 && now - v->recovered_at < kRecoveryWindow;
  v->recovered_at = now;
  // The suffix opens a query string, so spec.url has to come without one.
  std::string url = v->spec.url + (again ? "?recovered=again" : "?recovered=crash");
  std::string label = v->label;
  // The label is captured instead of the View, which may be closed or freed before this runs.
  later([this, label, url] {
    if (View* v = find(label); v && !v->closing) webkit_web_view_load_uri(v->view, url.c_str());
  });
}

// Call this only once a notebook holds page and tab; before that these references are the only
// ones and dropping them would free both widgets. Repeated calls do nothing.
void GtkPlatform::release_hold(View* v) {
  if (!v->held) return;
  v->held = false;
  g_object_unref(v->tab);
  g_object_unref(v->page);
}

// Gives a view its own window with a notebook of one page, but does not show it; the caller does.
// A view that already has a toplevel is left as it is.
void GtkPlatform::build_toplevel(View* v) {
  if (v->toplevel) return;
  const WindowSpec& spec = v->spec;
  GtkWidget* window = gtk_application_window_new(app_);
  v->toplevel = window;
  gtk_window_set_title(GTK_WINDOW(window), v->page_title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
  GdkGeometry geometry{};
  geometry.min_width = spec.min_width;
  geometry.min_height = spec.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  // The icon compiled in, so the window has it even before (or without) the
  // desktop install; the theme's icon of the same name serves the launcher.
  static GdkPixbuf* icon = gdk_pixbuf_new_from_data(app_icon::kPixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                    app_icon::kSize, app_icon::kSize, app_icon::kSize * 4, nullptr,
                                                    nullptr);
  // The pixbuf points straight into the compiled-in pixels and frees nothing. Being static, it is
  // made once and shared by every window.
  gtk_window_set_icon(GTK_WINDOW(window), icon);

  GtkWidget* notebook = gtk_notebook_new();
  gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
  gtk_container_add(GTK_CONTAINER(window), notebook);
  gtk_widget_show(notebook);

  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), v->page, v->tab);
  gtk_notebook_set_tab_reorderable(GTK_NOTEBOOK(notebook), v->page, TRUE);
  gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
  // Connected after the default handler, which is what changes the current page; an earlier call
  // would make refresh_titles use the tab being left.
  g_signal_connect_after(notebook, "switch-page", G_CALLBACK(+[](GtkNotebook* nb, GtkWidget*, guint, gpointer self) {
                           static_cast<GtkPlatform*>(self)->refresh_titles(gtk_widget_get_toplevel(GTK_WIDGET(nb)));
                         }),
                         this);

  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->toplevel_close(w);
                     // TRUE keeps GTK from destroying the window itself. It goes away in
                     // destroy_window, once its last page has closed.
                     return TRUE;
                   }),
                   this);
  route_keys(window);

  release_hold(v);
  if (v->background) apply_background(v);
  refresh_titles(window);
}

// Takes the View out of the map under the lock but reports Destroyed after releasing it, so the
// handler can call back into methods that lock and no longer finds the label. The local owner
// keeps the View alive until the function returns.
void GtkPlatform::view_destroyed(View* v) {
  std::unique_ptr<View> owned;
  {
    std::lock_guard l(views_mutex_);
    auto it = views_.find(v->label);
    if (it == views_.end() || it->second.get() != v) return;
    owned = std::move(it->second);
    views_.erase(it);
  }
  if (event_handler_) event_handler_(v->label, WindowEvent::Destroyed);
  g_object_unref(v->manager);
}

// Builds the toplevel on first use and brings the view's tab to the front of its notebook. Unlike
// focus_window, it neither restores a minimised window nor takes the keyboard focus.
Status GtkPlatform::show_window(const std::string& label) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  build_toplevel(v);
  GtkNotebook* nb = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(v->toplevel)));
  gtk_notebook_set_current_page(nb, gtk_notebook_page_num(nb, v->page));
  gtk_widget_show(v->toplevel);
  return std::nullopt;
}

void GtkPlatform::focus_window(const std::string& label) {
  View* v = find(label);
  if (!v) return;
  // After this the view has a toplevel, which the lines below rely on.
  if (!v->toplevel) show_window(label);
  GtkNotebook* nb = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(v->toplevel)));
  gtk_notebook_set_current_page(nb, gtk_notebook_page_num(nb, v->page));
  gtk_window_deiconify(GTK_WINDOW(v->toplevel));
  gtk_window_present(GTK_WINDOW(v->toplevel));
  gtk_widget_grab_focus(GTK_WIDGET(v->view));
}

void GtkPlatform::set_document_edited(const std::string& label, bool edited) {
  View* v = find(label);
  if (!v || v->edited == edited) return;
  v->edited = edited;
  refresh_titles(v->toplevel);
}

Status GtkPlatform::copy_page(const std::string& label) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  // The command runs in the web process and reports nothing back, so success here means only that
  // the copy was asked for.
  webkit_web_view_execute_editing_command(v->view, WEBKIT_EDITING_COMMAND_COPY);
  return std::nullopt;
}

Status GtkPlatform::set_title(const std::string& label, const std::string& title) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  v->page_title = title;
  refresh_titles(v->toplevel);
  return std::nullopt;
}

std::optional<std::string> GtkPlatform::title(const std::string& label) {
  View* v = find(label);
  if (!v) return std::nullopt;
  return v->page_title;
}

// Puts the second view's page right behind the first one's, taking it out of its own window if it
// has one.
Status GtkPlatform::add_tab(const std::string& after_label, const std::string& new_label) {
  View* after = find(after_label);
  View* added = find(new_label);
  if (!after) return "window not found: " + after_label;
  if (!added) return "window not found: " + new_label;
  if (!after->toplevel) build_toplevel(after);
  // Compared only after the first view surely has a toplevel; otherwise two hidden views, both
  // null, would pass for tabs of the same window. It also covers a view added to itself.
  if (after->toplevel == added->toplevel) return std::nullopt;
  GtkNotebook* to = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(after->toplevel)));
  GtkWidget* old_toplevel = added->toplevel;
  if (old_toplevel) {
    GtkNotebook* from = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(old_toplevel)));
    if (gtk_notebook_get_n_pages(from) > 1) return std::string("the window already has tabs of its own");
    // Removal drops the notebook's references, so these temporary ones carry page and tab over to
    // the new notebook.
    g_object_ref(added->page);
    g_object_ref(added->tab);
    gtk_container_remove(GTK_CONTAINER(from), added->page);
  }
  int position = gtk_notebook_page_num(to, after->page) + 1;
  gtk_notebook_insert_page(to, added->page, added->tab, position);
  gtk_notebook_set_tab_reorderable(to, added->page, TRUE);
  if (old_toplevel) {
    g_object_unref(added->tab);
    g_object_unref(added->page);
    // Safe for the view only now that its page has moved: destroying a window destroys whatever it
    // still contains.
    gtk_widget_destroy(old_toplevel);
  }
  release_hold(added);
  // Set before the refresh, which finds the tabs of a window by comparing this field.
  added->toplevel = after->toplevel;
  refresh_titles(after->toplevel);
  return std::nullopt;
}

// Asks the page through the event handler, whose true answer holds the close back. A view that is
// crashed, silent or unresponsive, or has no handler, is destroyed without asking.
Status GtkPlatform::request_close(const std::string& label) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  // A crashed or hung page can never answer a close request, so the window
  // must not wait for it forever: a page that made no call at all since it
  // was asked, at least kCloseAnswerLimit ago, no longer gets a say. A page
  // that answers (a question, a save, its own close) always calls the host.
  constexpr gint64 kCloseAnswerLimit = 10 * G_USEC_PER_SEC;
  gint64 now = g_get_monotonic_time();
  // Asked at 100 s with the last call at 98 s, a page is unanswered: a second request at 105 s
  // asks again, one at 110 s closes. No timer runs, so the limit is only checked when another
  // request comes.
  bool unanswered = v->close_asked_at != 0 && v->last_call_at < v->close_asked_at;
  bool silent = unanswered && now - v->close_asked_at >= kCloseAnswerLimit;
  bool can_answer = !v->crashed && !silent && webkit_web_view_get_is_web_process_responsive(v->view);
  bool refused = can_answer && event_handler_ && event_handler_(label, WindowEvent::CloseRequested);
  if (!refused) return destroy_window(label);
  // The first unanswered request keeps its time; renewing it on each try would push the limit back
  // for as long as the user kept clicking.
  if (!unanswered) v->close_asked_at = now;
  return std::nullopt;
}

Status GtkPlatform::destroy_window(const std::string& label) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  // Takes effect at once, ahead of the deferred work: window_labels leaves the view out and
  // recover no longer reloads it.
  v->closing = true;
  // Later, so a page call that asked for it can still be answered.
  later([this, label] {
    View* v = find(label);
    if (!v) return;
    GtkWidget* toplevel = v->toplevel;
    if (!toplevel) {
      // Never shown: drop the page we held (the view goes with it).
      GtkWidget* page = v->page;
      GtkWidget* tab = v->tab;
      // Copied out with page and tab, because destroying the page ends in view_destroyed, which
      // frees the View.
      bool held = v->held;
      v->held = false;
      gtk_widget_destroy(tab);
      gtk_widget_destroy(page);
      if (held) {
        g_object_unref(tab);
        g_object_unref(page);
      }
      return;
    }
    GtkNotebook* nb = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(toplevel)));
    // This frees the View too, so the lines below use only the saved toplevel and notebook.
    gtk_widget_destroy(v->page);
    if (gtk_notebook_get_n_pages(nb) == 0) gtk_widget_destroy(toplevel);
    else refresh_titles(toplevel);
  });
  return std::nullopt;
}

Status GtkPlatform::start_drag(const std::string& label) {
  GtkWindow* w = window_of(label);
  if (!w) return "window not found: " + label;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::string("no pointer");
  gint x = 0, y = 0;
  // Without a window to relate to, GDK gives root coordinates, which the move drag expects; button
  // 1 is assumed to be the one held.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
  return std::nullopt;
}

Status GtkPlatform::toggle_maximize(const std::string& label) {
  GtkWindow* w = window_of(label);
  if (!w) return "window not found: " + label;
  if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w);
  else gtk_window_maximize(w);
  return std::nullopt;
}

// An unknown label gives nullopt, while a view without a toplevel gives all flags false.
std::optional<Platform::WindowFlags> GtkPlatform::flags(const std::string& label) {
  View* v = find(label);
  if (!v) return std::nullopt;
  if (!v->toplevel) return WindowFlags{false, false, false, false};
  GtkWindow* w = GTK_WINDOW(v->toplevel);
  GdkWindow* gdk = gtk_widget_get_window(v->toplevel);
  // The state is read from the GdkWindow, which exists only once the toplevel is realized; before
  // that the window counts as not fullscreen.
  bool fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  return WindowFlags{static_cast<bool>(gtk_window_is_active(w)), fullscreen, static_cast<bool>(gtk_window_is_maximized(w)),
                     static_cast<bool>(gtk_widget_get_visible(v->toplevel))};
}

}  // namespace tolvane::platform
