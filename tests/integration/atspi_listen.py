"""An assistive-technology client, as a screen reader would run one: it reads
the desktop's accessible tree once (the menus among it) and then listens to
object, focus and window events, printing a running count each second."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

seen = {"events": 0}


def on_event(event):
    seen["events"] += 1


def read_tree(node, depth=0):
    """Names and roles, as a reader walks them; bounded so a page's tree stays cheap."""
    if node is None or depth > 8:
        return 0
    count = 1
    try:
        node.get_name()
        node.get_role_name()
        for i in range(min(node.get_child_count(), 50)):
            count += read_tree(node.get_child_at_index(i), depth + 1)
    except GLib.Error:
        pass
    return count


def report():
    print(f"events {seen['events']}", flush=True)
    return True


listener = Atspi.EventListener.new(on_event)
for kind in ("object:", "focus:", "window:"):
    listener.register(kind)
nodes = read_tree(Atspi.get_desktop(0))
print(f"ready {nodes}", flush=True)
GLib.timeout_add(1000, report)
GLib.timeout_add(int(float(sys.argv[1]) * 1000) if len(sys.argv) > 1 else 600000, lambda: Atspi.event_quit())
Atspi.event_main()
