// Calls from a document view's page to the host, and events from the host to
// the page.
#include "platform/gtk/gtk_internal.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "lib/bridge_script.h"
#include "lib/startup_marks.h"

namespace tolvane::platform {

namespace {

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


}  // namespace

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
  if (!v || !on_origin || !same_secret(field("key"), p->options_.key)) {
    webkit_script_message_reply_return_error_message(reply, "Refused");
    return TRUE;
  }
  v->last_call_at = g_get_monotonic_time();
  std::string name = field("cmd");
  std::string args = field("args");
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  if (!p->call_handler_) return TRUE;
  if (startup_marks::enabled()) startup_marks::note("call:" + name);
  p->call_handler_(v->label, name, args.empty() ? "{}" : args, [pending, name](std::string envelope) {
    if (startup_marks::enabled()) startup_marks::note("answer:" + name);
    pending->send(envelope);
  });
  return TRUE;
}

Status GtkPlatform::emit_to(const std::string& label, const std::string& event, const std::string& payload_json,
                            Unread unread) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "name", "s", std::string(bridge::object_name()).append("Deliver").c_str());
  g_variant_dict_insert(&dict, "event", "s", event.c_str());
  g_variant_dict_insert(&dict, "payload", "s", payload_json.c_str());
  // Owned by the message, so one dropped with its window (never sent) lets go too.
  std::shared_ptr<GVariant> args(g_variant_ref_sink(g_variant_dict_end(&dict)), g_variant_unref);
  std::shared_ptr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref(v->view)), g_object_unref);
  // For the page that is there now; another one (after a crash, a reload)
  // never gets a message meant for this one, it is handed back instead.
  unsigned page = v->page_number;
  // After the keys and clicks the window took before it: a menu command
  // chosen right after typing acts on what was typed.
  send_in_turn(view.get(), [this, label, page, view, args, unread = std::move(unread)]() mutable {
    View* now = find(label);
    if (!now || now->view != view.get()) return;  // the window went, and its messages with it
    if (now->crashed || now->page_number != page) {
      if (unread) unread(false);
      return;
    }
    auto* answer = new Unread(std::move(unread));
    // Values travel as arguments, never pasted into the script text.
    webkit_web_view_call_async_javascript_function(
        view.get(), "const f = window[name]; return typeof f === 'function' ? f(event, payload) : false;", -1,
        args.get(), nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Unread> unread(static_cast<Unread*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          // A page that ended meanwhile may have taken it first: never sent twice.
          if (!value) {
            if (error) g_error_free(error);
            return;
          }
          bool taken = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
          g_object_unref(value);
          if (!taken && *unread) (*unread)(true);
        },
        answer);
  });
  return std::nullopt;
}

}  // namespace tolvane::platform
