// The GTK backend: the one web context of every window with its schemes,
// the main loop and WebDriver automation (tests only).
#include "platform/gtk/gtk_internal.h"

#include "lib/config.h"

namespace tolvane::platform {

namespace {

struct Job {
  std::function<void()> run;
};

gboolean run_job(gpointer data) {
  static_cast<Job*>(data)->run();
  return G_SOURCE_REMOVE;
}

void free_job(gpointer data) { delete static_cast<Job*>(data); }

}  // namespace

std::string app_prefix() { return std::string(config::kAppOrigin) + "/"; }

void later(std::function<void()> f) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new Job{std::move(f)}, free_job);
}

bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

void finish_error(WebKitURISchemeRequest* request, int code, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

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

void GtkPlatform::post_main(std::function<void()> job) { later(std::move(job)); }

void GtkPlatform::when_painted(const std::string& label, std::function<void(const std::string&)> done,
                               const std::string& mark) {
  View* v = find(label);
  if (!v) return;
  auto* job = new std::function<void(const std::string&)>(std::move(done));
  // The mark is looked for once a frame; two frames after it the screen it
  // names is painted. The answer is the page's own timings up to then (its
  // marks, its loading steps, the two frames) and how many web faces were
  // loaded when the mark was seen and at the end, so a benchmark can tell
  // where the time went and whether the first frame was drawn in them.
  const char* script =
      "if (mark) await new Promise(r => { const seen = () => performance.getEntriesByName(mark, 'mark').length ? r() "
      ": requestAnimationFrame(seen); seen(); });"
      "const at = Math.round, loaded = () => [...document.fonts].filter(f => f.status === 'loaded').length;"
      "const steps = { seen: at(performance.now()), 'faces-seen': loaded() };"
      "await new Promise(r => requestAnimationFrame(() => { steps.frame = at(performance.now()); "
      "  requestAnimationFrame(r); }));"
      "steps.painted = at(performance.now());"
      "const nav = performance.getEntriesByType('navigation')[0];"
      "if (nav) Object.assign(steps, { response: at(nav.responseEnd), interactive: at(nav.domInteractive),"
      "  loaded: at(nav.loadEventEnd) });"
      "for (const m of performance.getEntriesByType('mark')) steps[m.name] ??= at(m.startTime);"
      "const js = performance.getEntriesByType('resource').filter(r => /\\.js($|\\?)/.test(r.name));"
      "if (js.length) {"
      "  const first = js.filter(r => !nav || r.startTime < nav.domInteractive);"
      "  steps['js-asked'] = at(Math.min(...js.map(r => r.startTime)));"
      "  steps['js-first-loaded'] = at(Math.max(...first.map(r => r.responseEnd)));"
      "  steps['js-all-loaded'] = at(Math.max(...js.map(r => r.responseEnd)));"
      "}"
      "steps.faces = loaded();"
      "steps.origin = performance.timeOrigin;"
      "return JSON.stringify(steps);";
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "mark", g_variant_new_string(mark.c_str()));
  webkit_web_view_call_async_javascript_function(
      v->view, script, -1, g_variant_builder_end(&args), nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* job = static_cast<std::function<void(const std::string&)>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string steps = "{}";
        if (value && jsc_value_is_string(value)) {
          char* text = jsc_value_to_string(value);
          steps = text;
          g_free(text);
        }
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        (*job)(steps);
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
