"""Prints the screen rectangle ("x y width height") of the first showing
accessible object of the given role and name in the program, as an
assistive tool finds a control; prints nothing when there is none."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

role, name = sys.argv[1], sys.argv[2]


def find(node, depth=0):
    if node is None or depth > 30:
        return None
    try:
        if node.get_role_name() == role and node.get_name() == name:
            states = node.get_state_set()
            if states.contains(Atspi.StateType.SHOWING):
                return node
        for i in range(min(node.get_child_count(), 200)):
            found = find(node.get_child_at_index(i), depth + 1)
            if found:
                return found
    except GLib.Error:
        return None
    return None


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or "tolvane" not in (app.get_name() or "").lower():
        continue
    hit = find(app)
    if hit:
        r = hit.get_extents(Atspi.CoordType.SCREEN)
        print(r.x, r.y, r.width, r.height)
        break
