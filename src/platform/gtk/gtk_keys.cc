// Keys from a window to its page. The page must see every key first (its
// editors bind the same keys as the menu), and exactly once.
//
// A web view takes every key press and answers later: a press its page did
// not take is dispatched again by WebKit as the same event, after the view
// marked itself to let the next press through to GTK. Sent into the page a
// second time it comes back again, without end; so a key handed back is
// recognised here, goes through its own view once (which clears that mark),
// then to the menu's accelerators and mnemonics, and ends.
//
// A web view sends keys and pointer events to its page in two queues of its
// own (see input_order.h): the window keeps the order itself, with the page
// saying through a message of its own which key presses and releases of the
// pointer it has received. Messages from the host to the page (menu
// commands, dropped files) take their turn in the same line. Only document
// views report; the link preview's view takes its keys in their turn and
// is waited for by nothing.
#include <functional>
#include <string>
#include <utility>

#include "platform/gtk/gtk_internal.h"
#include "platform/input_order.h"
#include "platform/key_ledger.h"

namespace tolvane::platform {
namespace {

// The page's word that it received a key press ("key") or a pointer
// release ("click"), after this run's key: frames cannot speak for it.
constexpr const char* kInputChannel = "tolvaneInput";
// Set on a document view: its page reports what it receives.
constexpr const char* kReportsKey = "tolvane-reports";

std::string& run_key() {
  static std::string key;  // main thread only
  return key;
}

KeyLedger& ledger() {
  static KeyLedger keys;  // main thread only
  return keys;
}

KeyStamp stamp_of(const GdkEventKey* e) {
  return KeyStamp{e->time, e->hardware_keycode, e->keyval, e->state};
}

// A kept event, or a kept message for the page.
struct Held {
  GdkEvent* event = nullptr;
  std::function<void()> send;
};

// One window's input on its way to its pages.
struct Sequencer {
  InputOrder<Held> order;
  GWeakRef probed;  // the document view given the latest reported event
};

Sequencer* sequencer_of(GtkWidget* window) {
  auto* seq = static_cast<Sequencer*>(g_object_get_data(G_OBJECT(window), "tolvane-input"));
  if (!seq) {
    seq = new Sequencer;
    g_weak_ref_init(&seq->probed, nullptr);
    g_object_set_data_full(G_OBJECT(window), "tolvane-input", seq, +[](gpointer data) {
      auto* q = static_cast<Sequencer*>(data);
      g_weak_ref_clear(&q->probed);
      q->order.forget_unseen();
      while (q->order.holding()) {
        q->order.ready([](InputKind, Held h) {
          if (h.event) gdk_event_free(h.event);
        });
        q->order.forget_unseen();
      }
      delete q;
    });
  }
  return seq;
}

gboolean deliver_press(GtkWidget* window, GdkEventKey* e);
bool replaying = false;  // a kept pointer event on its way into its view
// A key the page handed back is on its way to the menu's accelerators: what
// it sends to the page belongs where that key was, before anything typed since.
bool accelerating_returned = false;

void deliver(GtkWidget* window, Held held) {
  if (!held.event) {
    held.send();
    return;
  }
  GdkEvent* e = held.event;
  switch (e->type) {
    case GDK_KEY_PRESS:
      deliver_press(window, &e->key);
      break;
    case GDK_KEY_RELEASE:
      gtk_window_propagate_key_event(GTK_WINDOW(window), &e->key);
      break;
    default: {
      GtkWidget* view = gtk_get_event_widget(e);
      if (view && gtk_widget_get_toplevel(view) == window) {
        replaying = true;
        gtk_widget_event(view, e);
        replaying = false;
      }
      break;
    }
  }
  gdk_event_free(e);
}

void probe(GtkWidget* window, Sequencer* seq);

// Sends on what may go now, and asks about what still waits.
void pump(GtkWidget* window, Sequencer* seq) {
  g_object_ref(window);
  seq->order.ready([&](InputKind, Held h) { deliver(window, std::move(h)); });
  if (seq->order.wants_probe()) probe(window, seq);
  g_object_unref(window);
}

void probe_answered(GtkWidget* window) {
  Sequencer* seq = sequencer_of(window);
  seq->order.probe_answered();
  pump(window, seq);
}

// A probe goes into the page's own queue, behind every event given so far
// (see input_order.h); its answer says nothing but that it came back.
void probe(GtkWidget* window, Sequencer* seq) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&seq->probed));
  seq->order.probe_sent();
  if (!view || g_object_get_data(G_OBJECT(view), kPageEndedKey)) {
    // No page to ask: nothing it was given will be reported.
    if (view) g_object_unref(view);
    seq->order.forget_unseen();
    later([w = GTK_WIDGET(g_object_ref(window))] {
      probe_answered(w);
      g_object_unref(w);
    });
    return;
  }
  webkit_web_view_call_async_javascript_function(
      view, "return 0;", -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        auto* w = static_cast<GtkWidget*>(data);
        probe_answered(w);
        g_object_unref(w);
      },
      g_object_ref(window));
  g_object_unref(view);
}

// Answers whether the event goes on now; otherwise a copy of it waits.
// `reporter`: the document view a reported event is for.
bool may_go(GtkWidget* window, InputKind kind, GdkEvent* e, GtkWidget* reporter = nullptr) {
  Sequencer* seq = sequencer_of(window);
  if (reporter) g_weak_ref_set(&seq->probed, reporter);
  GdkEvent* copy = gdk_event_copy(e);
  if (seq->order.arrive(kind, Held{copy, {}})) {
    gdk_event_free(copy);
    return true;
  }
  if (seq->order.wants_probe()) probe(window, seq);
  return false;
}

bool reports(GtkWidget* widget) { return widget && g_object_get_data(G_OBJECT(widget), kReportsKey); }

gboolean on_button(GtkWidget* view, GdkEventButton* e, gpointer) {
  GtkWidget* window = gtk_widget_get_toplevel(view);
  if (replaying || !GTK_IS_WINDOW(window)) return FALSE;
  // Double and triple presses come with their single ones and go with them.
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) {
    return sequencer_of(window)->order.holding() && !may_go(window, InputKind::Release, reinterpret_cast<GdkEvent*>(e));
  }
  InputKind kind = e->type == GDK_BUTTON_PRESS ? InputKind::Press : InputKind::Release;
  return !may_go(window, kind, reinterpret_cast<GdkEvent*>(e), view);
}

void on_input_seen(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!GTK_IS_WINDOW(window)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  std::string text = raw ? raw : "";
  g_free(raw);
  const std::string& key = run_key();
  std::size_t space = text.find(' ');
  if (key.empty() || space == std::string::npos || !same_secret(text.substr(0, space), key)) return;
  std::string what = text.substr(space + 1);
  Sequencer* seq = sequencer_of(window);
  if (what == "key") seq->order.key_seen();
  else if (what == "click") seq->order.click_seen();
  else return;
  pump(window, seq);
}

// The page ended, or another one took its place: nothing given to the one
// before will be reported.
void page_gone(GtkWidget* view) {
  GtkWidget* window = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(window)) return;
  Sequencer* seq = sequencer_of(window);
  seq->order.forget_unseen();
  pump(window, seq);
}

gboolean on_key_release(GtkWidget* window, GdkEventKey* e, gpointer) {
  return !may_go(window, InputKind::KeyRelease, reinterpret_cast<GdkEvent*>(e));
}

gboolean on_key_press(GtkWidget* window, GdkEventKey* e, gpointer) {
  GdkEvent* event = reinterpret_cast<GdkEvent*>(e);
  if (const void* owner = ledger().take_returned(stamp_of(e))) {
    gtk_widget_event(GTK_WIDGET(const_cast<void*>(owner)), event);
    accelerating_returned = true;
    gtk_window_activate_key(GTK_WINDOW(window), e);
    accelerating_returned = false;
    return TRUE;
  }
  // Keys for the page take their turn; others (a tab's button) go at once
  // unless something is waiting.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  bool to_page = focus && WEBKIT_IS_WEB_VIEW(focus);
  if (to_page && g_object_get_data(G_OBJECT(focus), kPageEndedKey))
    return gtk_window_activate_key(GTK_WINDOW(window), e);
  bool reported = to_page && reports(focus);
  InputKind kind = reported ? InputKind::KeyPress : InputKind::Elsewhere;
  if ((to_page || sequencer_of(window)->order.holding()) && !may_go(window, kind, event, reported ? focus : nullptr))
    return TRUE;
  return deliver_press(window, e);
}

gboolean deliver_press(GtkWidget* window, GdkEventKey* e) {
  GdkEvent* event = reinterpret_cast<GdkEvent*>(e);
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  if (focus && WEBKIT_IS_WEB_VIEW(focus)) {
    if (!g_object_get_data(G_OBJECT(focus), "tolvane-keys")) {
      // Its records go with it.
      g_object_set_data(G_OBJECT(focus), "tolvane-keys", GINT_TO_POINTER(1));
      g_object_weak_ref(G_OBJECT(focus), +[](gpointer, GObject* gone) { ledger().forget(gone); }, nullptr);
    }
    ledger().note(focus, stamp_of(e));
    // A view whose handed-back key never reached this window (a menu held
    // the keyboard then) is still marked and lets this press pass unseen:
    // the mark is spent now, so the page gets the key on the second try.
    if (!gtk_widget_event(focus, event)) gtk_widget_event(focus, event);
    return TRUE;
  }
  // Elsewhere (a tab's button): the page is not involved, GTK's own order.
  return gtk_window_propagate_key_event(GTK_WINDOW(window), e) || gtk_window_activate_key(GTK_WINDOW(window), e);
}

}  // namespace

void send_in_turn(WebKitWebView* view, std::function<void()> send) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!GTK_IS_WINDOW(window) || accelerating_returned) {
    send();
    return;
  }
  Sequencer* seq = sequencer_of(window);
  if (seq->order.arrive(InputKind::Command, Held{nullptr, send})) {
    send();
    return;
  }
  if (seq->order.wants_probe()) probe(window, seq);
}

void route_keys(GtkWidget* toplevel) {
  g_signal_connect(toplevel, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(toplevel, "key-release-event", G_CALLBACK(on_key_release), nullptr);
}

void watch_clicks(WebKitWebView* view, WebKitUserContentManager* manager, const std::string& key) {
  run_key() = key;
  g_object_set_data(G_OBJECT(view), kReportsKey, GINT_TO_POINTER(1));
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                     page_gone(GTK_WIDGET(v));
                   }),
                   nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer) {
                     if (e == WEBKIT_LOAD_COMMITTED) page_gone(GTK_WIDGET(v));
                   }),
                   nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, kInputChannel);
  g_signal_connect_object(manager, (std::string("script-message-received::") + kInputChannel).c_str(),
                          G_CALLBACK(on_input_seen), view, G_CONNECT_DEFAULT);
}

}  // namespace tolvane::platform
