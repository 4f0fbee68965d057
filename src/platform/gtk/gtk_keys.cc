// Keys from a window to its page. The page must see every key first (its
// editors bind the same keys as the menu), and exactly once.
//
// A web view takes every key press and answers later: a press its page did
// not take is dispatched again by WebKit as the same event, after the view
// marked itself to let the next press through to GTK. Sent into the page a
// second time it comes back again, without end; so a key handed back is
// recognised here, goes through its own view once (which clears that mark),
// then to the menu's accelerators and mnemonics, and ends.
#include "platform/gtk/gtk_internal.h"
#include "platform/key_ledger.h"

namespace tolvane::platform {
namespace {

KeyLedger& ledger() {
  static KeyLedger keys;  // main thread only
  return keys;
}

KeyStamp stamp_of(const GdkEventKey* e) {
  return KeyStamp{e->time, e->hardware_keycode, e->keyval, e->state};
}

gboolean on_key_press(GtkWidget* window, GdkEventKey* e, gpointer) {
  GdkEvent* event = reinterpret_cast<GdkEvent*>(e);
  if (const void* owner = ledger().take_returned(stamp_of(e))) {
    gtk_widget_event(GTK_WIDGET(const_cast<void*>(owner)), event);
    gtk_window_activate_key(GTK_WINDOW(window), e);
    return TRUE;
  }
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

void route_keys(GtkWidget* toplevel) {
  g_signal_connect(toplevel, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace tolvane::platform
