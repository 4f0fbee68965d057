#include "platform/gtk/gtk_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "lib/bridge_script.h"
#include "lib/config.h"
#include "lib/local_files.h"
#include "lib/serve.h"
#include "lib/text.h"

namespace tolvane::platform {

namespace {

constexpr const char* kChannel = "tolvane";
constexpr const char* kEditedMark = "\u2022 ";
// Largest piece of a local file sent for one range request; media players
// ask again for the rest.
constexpr std::uint64_t kMaxRangeChunk = 8u << 20;

std::string app_prefix() { return std::string(config::kAppOrigin) + "/"; }

void finish_error(WebKitURISchemeRequest* request, int code, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

GdkRGBA rgba_of(unsigned rgba) {
  return GdkRGBA{((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0,
                 (rgba & 0xFF) / 255.0};
}

struct Job {
  std::function<void()> run;
};

gboolean run_job(gpointer data) {
  static_cast<Job*>(data)->run();
  return G_SOURCE_REMOVE;
}

void free_job(gpointer data) { delete static_cast<Job*>(data); }

void later(std::function<void()> f) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new Job{std::move(f)}, free_job);
}

// Answers a page call exactly once, also when the handler drops it.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool answered = false;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    if (!answered) send("{\"ok\":false,\"error\":\"The call ended without an answer\"}");
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  void send(const std::string& text) {
    if (answered) return;
    answered = true;
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

bool same_key(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

struct GtkPlatform::View {
  std::string label;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* manager = nullptr;
  GtkWidget* page = nullptr;      // overlay holding the view, a notebook page
  GtkWidget* toplevel = nullptr;  // the GtkApplicationWindow that shows the page
  GtkWidget* tab = nullptr;        // the tab's label box with its close button
  GtkWidget* tab_label = nullptr;
  bool held = false;              // page and tab not yet in any window (created hidden)
  WindowSpec spec;
  unsigned background = 0;        // 0: the theme's own
  std::string page_title;
  bool edited = false;
  bool crashed = false;
  bool closing = false;
  gint64 close_asked_at = 0;      // monotonic time of a close request still unanswered
  gint64 last_call_at = 0;        // monotonic time of the page's latest call
  GtkPlatform* owner = nullptr;
};

GtkPlatform::GtkPlatform(GtkApplication* app, Options options)
    : app_(app), options_(std::move(options)), main_thread_(std::this_thread::get_id()) {}

GtkPlatform::~GtkPlatform() {
  if (context_) g_object_unref(context_);
}

void GtkPlatform::init() {
  WebKitWebsiteDataManager* data = options_.data_dir.empty()
                                       ? webkit_website_data_manager_new_ephemeral()
                                       : webkit_website_data_manager_new("base-data-directory", options_.data_dir.c_str(),
                                                                         "base-cache-directory",
                                                                         (options_.data_dir + "/cache").c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::string app_scheme(config::kAppScheme), asset_scheme(config::kAssetScheme);
  webkit_web_context_register_uri_scheme(context_, app_scheme.c_str(), serve_app, this, nullptr);
  webkit_web_context_register_uri_scheme(context_, asset_scheme.c_str(), serve_local_file, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, asset_scheme.c_str());

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  read_portal_appearance();
}

// ---- appearance -----------------------------------------------------------

void GtkPlatform::apply_dark(bool dark) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

void GtkPlatform::read_portal_appearance() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  GVariant* result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "ReadOne", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
  if (result) {
    GVariant* inner = nullptr;
    g_variant_get(result, "(v)", &inner);
    while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
      GVariant* next = g_variant_get_variant(inner);
      g_variant_unref(inner);
      inner = next;
    }
    if (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) system_dark_ = g_variant_get_uint32(inner) == 1;
    if (inner) g_variant_unref(inner);
    g_variant_unref(result);
  }
  portal_signal_ = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings", "SettingChanged",
      "/org/freedesktop/portal/desktop", "org.freedesktop.appearance", G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params, gpointer self) {
        auto* p = static_cast<GtkPlatform*>(self);
        const char *ns = nullptr, *key = nullptr;
        GVariant* value = nullptr;
        g_variant_get(params, "(&s&sv)", &ns, &key, &value);
        if (key && std::strcmp(key, "color-scheme") == 0 && value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
          p->system_dark_ = g_variant_get_uint32(value) == 1;
          if (!p->theme_override_) p->apply_dark(p->system_dark_);
        }
        if (value) g_variant_unref(value);
      },
      this, nullptr);
  if (!theme_override_) apply_dark(system_dark_);
  g_object_unref(bus);
}

void GtkPlatform::set_theme(std::optional<std::string> theme) {
  if (!theme) theme_override_.reset();
  else theme_override_ = *theme == "dark";
  apply_dark(theme_override_ ? *theme_override_ : system_dark_);
}

std::optional<bool> GtkPlatform::dark_appearance(const std::string& label) {
  if (!find(label)) return std::nullopt;
  gboolean prefer = FALSE;
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer, "gtk-theme-name", &theme,
               nullptr);
  bool dark = prefer;
  if (theme) {
    std::string name = theme;
    dark = dark || (name.size() > 5 && name.substr(name.size() - 5) == "-dark");
    g_free(theme);
  }
  return dark;
}

Status GtkPlatform::set_background(const std::string& label, unsigned rgba) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  v->background = rgba;
  GdkRGBA color = rgba_of(rgba);
  webkit_web_view_set_background_color(v->view, &color);
  if (v->toplevel) apply_background(v);
  return std::nullopt;
}

void GtkPlatform::apply_background(View* v) {
  char css[96];
  std::snprintf(css, sizeof css, "window, notebook, overlay { background-color: #%06x; }", v->background >> 8);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(v->toplevel), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// ---- schemes ----------------------------------------------------------------

void GtkPlatform::serve_app(WebKitURISchemeRequest* request, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (uri.rfind(app_prefix(), 0) != 0 && uri != config::kAppOrigin) {
    finish_error(request, G_IO_ERROR_NOT_FOUND, "unknown host");
    return;
  }
  std::string path = uri.size() > app_prefix().size() ? uri.substr(app_prefix().size() - 1) : "/";
  size_t cut = path.find_first_of("?#");
  if (cut != std::string::npos) path.resize(cut);
  auto answer = serve::answer(*p->options_.table, path);
  if (!answer) {
    finish_error(request, G_IO_ERROR_NOT_FOUND, "not found");
    return;
  }
  auto* body = new std::vector<std::uint8_t>(std::move(answer->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer d) { delete static_cast<std::vector<std::uint8_t>*>(d); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, answer->content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer->content_type.c_str());
  if (answer->policy) soup_message_headers_append(headers, "Content-Security-Policy", answer->policy->c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void GtkPlatform::serve_local_file(WebKitURISchemeRequest* request, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  // Only a document view showing the app may load local files.
  WebKitWebView* asking = webkit_uri_scheme_request_get_web_view(request);
  const char* asking_uri = asking ? webkit_web_view_get_uri(asking) : nullptr;
  bool known = false;
  {
    std::lock_guard l(p->views_mutex_);
    for (const auto& [label, v] : p->views_) known = known || v->view == asking;
  }
  if (!known || !asking_uri || std::string_view(asking_uri).rfind(app_prefix(), 0) != 0)
    return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "refused: not a document view");
  auto path = local_files::path_of_url(webkit_uri_scheme_request_get_uri(request));
  if (!path) return finish_error(request, G_IO_ERROR_NOT_FOUND, "not a local file address");
  auto checked = local_files::check(*path, p->options_.scope_roots);
  if (auto* refusal = std::get_if<local_files::Refusal>(&checked))
    return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "refused: " + refusal->reason);
  const std::string& real = std::get<std::string>(checked);
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return finish_error(request, G_IO_ERROR_FAILED, "cannot read file");
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
  const char* range_header = in ? soup_message_headers_get_one(in, "Range") : nullptr;
  auto range = local_files::parse_range(range_header ? range_header : "", size);
  std::uint64_t first = 0, last = size ? size - 1 : 0;
  int status = 200;
  if (range.present) {
    if (!range.satisfiable) {
      ::close(fd);
      return finish_error(request, G_IO_ERROR_INVALID_ARGUMENT, "range not satisfiable");
    }
    first = range.range.first;
    last = std::min(range.range.last, first + kMaxRangeChunk - 1);
    status = 206;
  }
  std::uint64_t length = size ? last - first + 1 : 0;
  auto* body = new std::vector<std::uint8_t>(length);
  std::uint64_t got = 0;
  while (got < length) {
    ssize_t r = ::pread(fd, body->data() + got, length - got, static_cast<off_t>(first + got));
    if (r <= 0) break;
    got += static_cast<std::uint64_t>(r);
  }
  ::close(fd);
  body->resize(got);
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer d) { delete static_cast<std::vector<std::uint8_t>*>(d); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(got));
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(real.c_str(), nullptr, 0, &uncertain);
  gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  webkit_uri_scheme_response_set_content_type(response, mime ? mime : "application/octet-stream");
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (status == 206) {
    std::string content_range = "bytes " + std::to_string(first) + "-" + std::to_string(first + got - (got ? 1 : 0)) +
                                "/" + std::to_string(size);
    soup_message_headers_append(headers, "Content-Range", content_range.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_free(type);
  g_free(mime);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---- page calls ---------------------------------------------------------------

gboolean GtkPlatform::on_message(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                                 gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  View* v = p->find_by_manager(manager);
  // Only a document view on the app origin, holding this run's key, may call.
  const char* uri = v ? webkit_web_view_get_uri(v->view) : nullptr;
  bool on_origin = uri && std::string_view(uri).rfind(app_prefix(), 0) == 0;
  nlohmann::json call;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    call = nlohmann::json::parse(text ? text : "", nullptr, false);
    g_free(text);
  }
  auto field = [&](const char* key) {
    auto it = call.is_object() ? call.find(key) : call.end();
    return it != call.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (!v || !on_origin || !same_key(field("key"), p->options_.key)) {
    webkit_script_message_reply_return_error_message(reply, "Refused");
    return TRUE;
  }
  v->last_call_at = g_get_monotonic_time();
  std::string name = field("cmd");
  std::string args = field("args");
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  if (!p->call_handler_) return TRUE;
  p->call_handler_(v->label, name, args.empty() ? "{}" : args, [pending](std::string envelope) {
    pending->send(envelope);
  });
  return TRUE;
}

Status GtkPlatform::emit_to(const std::string& label, const std::string& event, const std::string& payload_json) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "name", "s", std::string(bridge::object_name()).append("Deliver").c_str());
  g_variant_dict_insert(&dict, "event", "s", event.c_str());
  g_variant_dict_insert(&dict, "payload", "s", payload_json.c_str());
  // Values travel as arguments, never pasted into the script text.
  webkit_web_view_call_async_javascript_function(
      v->view, "const f = window[name]; return typeof f === 'function' ? f(event, payload) : false;", -1,
      g_variant_dict_end(&dict), nullptr, nullptr, nullptr, nullptr, nullptr);
  return std::nullopt;
}

// ---- navigation ------------------------------------------------------------------

gboolean GtkPlatform::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string scheme = uri.substr(0, uri.find(':'));
  for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  bool external = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (external && webkit_navigation_action_is_user_gesture(action)) p->open_uri(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (uri.rfind(app_prefix(), 0) == 0 || uri == "about:blank" || scheme == "data" || scheme == "blob" ||
      scheme == "about")
    return FALSE;
  if (scheme == "file") {
    // A file dropped on the view: hand its path to the page instead of
    // replacing the application page with the file.
    webkit_policy_decision_ignore(decision);
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string label;
    for (const auto& [l, v] : p->views_)
      if (v->view == view) label = l;
    if (path && !label.empty() && p->event_handler_) {
      nlohmann::json payload = {{"paths", nlohmann::json::array({text::utf8_lossy(path)})}};
      p->emit_to(label, "window:file-drop", payload.dump());
    }
    g_free(path);
    return TRUE;
  }
  if (external && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    // A link followed inside a document view opens in the user's browser.
    webkit_policy_decision_ignore(decision);
    p->open_uri(uri);
    return TRUE;
  }
  if (scheme == "http" || scheme == "https") return FALSE;  // frames may show web pages
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// ---- windows ---------------------------------------------------------------------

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

GtkWindow* GtkPlatform::window_of(const std::string& label) const {
  View* v = find(label);
  return v ? GTK_WINDOW(v->toplevel) : nullptr;
}

WebKitWebView* GtkPlatform::web_view(const std::string& label) const {
  View* v = find(label);
  return v ? v->view : nullptr;
}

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

std::optional<std::string> GtkPlatform::focused_label() const {
  std::lock_guard l(views_mutex_);
  GtkWidget* active = nullptr;
  for (const auto& [label, v] : views_)
    if (v->toplevel && gtk_window_is_active(GTK_WINDOW(v->toplevel))) active = v->toplevel;
  if (!active) {
    GtkWindow* w = gtk_application_get_active_window(app_);
    active = w ? GTK_WIDGET(w) : nullptr;
  }
  if (!active) return std::nullopt;
  for (const auto& [label, v] : views_) {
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

void GtkPlatform::toplevel_close(GtkWidget* toplevel) {
  std::vector<std::string> labels;
  {
    std::lock_guard l(views_mutex_);
    for (const auto& [label, v] : views_)
      if (v->toplevel == toplevel) labels.push_back(label);
  }
  for (const std::string& label : labels) request_close(label);
}

Status GtkPlatform::create_window(const WindowSpec& spec) {
  if (!context_) return std::string("the window system is not ready");
  if (find(spec.label)) return "a window labelled " + spec.label + " exists";
  auto view = std::make_unique<View>();
  View* v = view.get();
  v->label = spec.label;
  v->owner = this;
  v->page_title = spec.title;

  v->manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(v->manager, kChannel, nullptr);
  g_signal_connect(v->manager, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                   G_CALLBACK(on_message), this);
  std::string script = bridge::script(options_.key);
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(v->manager, user_script);
  webkit_user_script_unref(user_script);

  v->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                         v->manager, "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
                                         nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(v->view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, g_getenv("TOLVANE_DEVTOOLS") != nullptr);

  g_signal_connect(v->view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  g_signal_connect(v->view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(v->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     if (!v->owner->event_handler_) return;
                     if (e == WEBKIT_LOAD_STARTED) v->owner->event_handler_(v->label, WindowEvent::PageLoadStarted);
                     if (e == WEBKIT_LOAD_FINISHED) v->owner->event_handler_(v->label, WindowEvent::PageLoadFinished);
                   }),
                   v);
  g_signal_connect(v->view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                     // A crashed page can no longer answer a close request.
                     static_cast<View*>(data)->crashed = true;
                   }),
                   v);
  g_signal_connect(v->view, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                     webkit_permission_request_deny(request);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(v->view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     v->owner->view_destroyed(v);
                   }),
                   v);

  v->page = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(v->page), GTK_WIDGET(v->view));
  gtk_widget_show_all(v->page);

  v->spec = spec;
  GtkWidget* tab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  v->tab = tab;
  v->tab_label = gtk_label_new(spec.title.c_str());
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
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
  v->held = true;

  {
    std::lock_guard l(views_mutex_);
    views_[spec.label] = std::move(view);
  }
  webkit_web_view_load_uri(v->view, spec.url.c_str());
  if (spec.visible) {
    build_toplevel(v);
    gtk_widget_show(v->toplevel);
  }
  return std::nullopt;
}

void GtkPlatform::release_hold(View* v) {
  if (!v->held) return;
  v->held = false;
  g_object_unref(v->tab);
  g_object_unref(v->page);
}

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
  gtk_window_set_icon_name(GTK_WINDOW(window), std::string(config::kPackageName).c_str());

  GtkWidget* notebook = gtk_notebook_new();
  gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
  gtk_container_add(GTK_CONTAINER(window), notebook);
  gtk_widget_show(notebook);

  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), v->page, v->tab);
  gtk_notebook_set_tab_reorderable(GTK_NOTEBOOK(notebook), v->page, TRUE);
  gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
  g_signal_connect_after(notebook, "switch-page", G_CALLBACK(+[](GtkNotebook* nb, GtkWidget*, guint, gpointer self) {
                           static_cast<GtkPlatform*>(self)->refresh_titles(gtk_widget_get_toplevel(GTK_WIDGET(nb)));
                         }),
                         this);

  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->toplevel_close(w);
                     return TRUE;
                   }),
                   this);
  // The page sees keys before the menu's accelerators, so an editor that
  // binds the same key keeps it; keys the page leaves alone still reach them.
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     if (gtk_window_propagate_key_event(GTK_WINDOW(w), e)) return TRUE;
                     return gtk_window_activate_key(GTK_WINDOW(w), e);
                   }),
                   nullptr);

  release_hold(v);
  if (v->background) apply_background(v);
  refresh_titles(window);
}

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

Status GtkPlatform::add_tab(const std::string& after_label, const std::string& new_label) {
  View* after = find(after_label);
  View* added = find(new_label);
  if (!after) return "window not found: " + after_label;
  if (!added) return "window not found: " + new_label;
  if (!after->toplevel) build_toplevel(after);
  if (after->toplevel == added->toplevel) return std::nullopt;
  GtkNotebook* to = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(after->toplevel)));
  GtkWidget* old_toplevel = added->toplevel;
  if (old_toplevel) {
    GtkNotebook* from = GTK_NOTEBOOK(gtk_bin_get_child(GTK_BIN(old_toplevel)));
    if (gtk_notebook_get_n_pages(from) > 1) return std::string("the window already has tabs of its own");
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
    gtk_widget_destroy(old_toplevel);
  }
  release_hold(added);
  added->toplevel = after->toplevel;
  refresh_titles(after->toplevel);
  return std::nullopt;
}

Status GtkPlatform::request_close(const std::string& label) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  // A crashed or hung page can never answer a close request, so the window
  // must not wait for it forever: a page that made no call at all since it
  // was asked, at least kCloseAnswerLimit ago, no longer gets a say. A page
  // that answers (a question, a save, its own close) always calls the host.
  constexpr gint64 kCloseAnswerLimit = 10 * G_USEC_PER_SEC;
  gint64 now = g_get_monotonic_time();
  bool unanswered = v->close_asked_at != 0 && v->last_call_at < v->close_asked_at;
  bool silent = unanswered && now - v->close_asked_at >= kCloseAnswerLimit;
  bool can_answer = !v->crashed && !silent && webkit_web_view_get_is_web_process_responsive(v->view);
  bool refused = can_answer && event_handler_ && event_handler_(label, WindowEvent::CloseRequested);
  if (!refused) return destroy_window(label);
  if (!unanswered) v->close_asked_at = now;
  return std::nullopt;
}

Status GtkPlatform::destroy_window(const std::string& label) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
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

std::optional<Platform::WindowFlags> GtkPlatform::flags(const std::string& label) {
  View* v = find(label);
  if (!v) return std::nullopt;
  if (!v->toplevel) return WindowFlags{false, false, false, false};
  GtkWindow* w = GTK_WINDOW(v->toplevel);
  GdkWindow* gdk = gtk_widget_get_window(v->toplevel);
  bool fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  return WindowFlags{static_cast<bool>(gtk_window_is_active(w)), fullscreen, static_cast<bool>(gtk_window_is_maximized(w)),
                     static_cast<bool>(gtk_widget_get_visible(v->toplevel))};
}

// ---- dialogs and the system ---------------------------------------------------------

void GtkPlatform::message_dialog(const std::string& label, const MessageOptions& o, std::function<void(bool)> done) {
  GtkMessageType type = o.kind == "warning" ? GTK_MESSAGE_WARNING
                        : o.kind == "error" ? GTK_MESSAGE_ERROR
                        : o.cancel_label    ? GTK_MESSAGE_QUESTION
                                            : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(window_of(label), GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_NONE,
                                             "%s", o.message.c_str());
  if (!o.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), o.title.c_str());
  if (o.cancel_label) gtk_dialog_add_button(GTK_DIALOG(dialog), o.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), o.ok_label.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), o.cancel_label ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* callback = new std::function<void(bool)>(std::move(done));
  g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                          auto* f = static_cast<std::function<void(bool)>*>(data);
                          if (*f) (*f)(response == GTK_RESPONSE_OK);
                          *f = nullptr;
                          gtk_widget_destroy(GTK_WIDGET(d));
                        }),
                        callback, [](gpointer data, GClosure*) {
                          auto* f = static_cast<std::function<void(bool)>*>(data);
                          if (*f) (*f)(false);
                          delete f;
                        },
                        GConnectFlags(0));
  gtk_widget_show(dialog);
}

namespace {

void add_filters(GtkFileChooser* chooser, const FileDialogOptions& o) {
  for (const FileFilter& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      gchar* upper = g_ascii_strup(ext.c_str(), -1);
      gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_filter_add_pattern(filter, (std::string("*.") + upper).c_str());
      g_free(upper);
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

struct ChooserJob {
  std::function<void(std::vector<std::string>)> done;
};

void run_chooser(GtkFileChooserNative* native, std::function<void(std::vector<std::string>)> done) {
  auto* job = new ChooserJob{std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     auto* job = static_cast<ChooserJob*>(data);
                     std::vector<std::string> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                       for (GSList* f = files; f; f = f->next) {
                         paths.emplace_back(static_cast<char*>(f->data));
                         g_free(f->data);
                       }
                       g_slist_free(files);
                     }
                     job->done(std::move(paths));
                     delete job;
                     g_object_unref(d);
                   }),
                   job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void GtkPlatform::open_dialog(const std::string& label, const FileDialogOptions& o,
                              std::function<void(std::vector<std::string>)> done) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      o.title.empty() ? "Open" : o.title.c_str(), window_of(label),
      o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), o.multiple);
  add_filters(GTK_FILE_CHOOSER(native), o);
  if (o.default_path) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), o.default_path->c_str());
  run_chooser(native, std::move(done));
}

void GtkPlatform::save_dialog(const std::string& label, const FileDialogOptions& o,
                              std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(o.title.empty() ? "Save" : o.title.c_str(),
                                                             window_of(label), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr,
                                                             nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
  add_filters(GTK_FILE_CHOOSER(native), o);
  if (o.default_path) {
    const std::string& d = *o.default_path;
    size_t slash = d.rfind('/');
    if (slash == std::string::npos) {
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), d.c_str());
    } else {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), d.substr(0, slash ? slash : 1).c_str());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), d.substr(slash + 1).c_str());
    }
  }
  run_chooser(native, [done = std::move(done)](std::vector<std::string> paths) {
    done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
  });
}

Status GtkPlatform::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "cannot open the address";
    if (error) g_error_free(error);
    return text;
  }
  return std::nullopt;
}

Status GtkPlatform::reveal(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GError* error = nullptr;
  GVariant* r = bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                  "org.freedesktop.FileManager1", "ShowItems",
                                                  g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  2000, nullptr, &error)
                    : nullptr;
  Status status;
  if (r) {
    g_variant_unref(r);
  } else {
    if (error) g_error_free(error);
    // No file manager on the bus: open the folder instead.
    GFile* parent = g_file_get_parent(file);
    gchar* parent_uri = parent ? g_file_get_uri(parent) : nullptr;
    status = parent_uri ? open_uri(parent_uri) : Status("cannot reveal " + path);
    g_free(parent_uri);
    if (parent) g_object_unref(parent);
  }
  if (bus) g_object_unref(bus);
  g_free(uri);
  g_object_unref(file);
  return status;
}

void GtkPlatform::post_main(std::function<void()> job) { later(std::move(job)); }

void GtkPlatform::when_painted(const std::string& label, std::function<void()> done) {
  View* v = find(label);
  if (!v) return;
  auto* job = new std::function<void()>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      v->view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return true;", -1,
      nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* job = static_cast<std::function<void()>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        (*job)();
        delete job;
      },
      job);
}

// ---- automation (tests only) -------------------------------------------------------

void GtkPlatform::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, p->options_.automation_name.c_str());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     auto* p = static_cast<GtkPlatform*>(self);
                     if (!p->automation_factory_) return nullptr;
                     std::string label = p->automation_factory_();
                     View* v = label.empty() ? nullptr : p->find(label);
                     return v ? v->view : nullptr;
                   }),
                   p);
}

}  // namespace tolvane::platform
