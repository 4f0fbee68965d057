"""Where a menu bar entry sits on the screen, read through the accessibility
bus as an assistive tool reads it: the centre of the item reached by the
labels given (e.g. "Edit" "Find" "Find…"), once it is shown. Prints "x y"."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MENU_ROLES = {Atspi.Role.MENU_BAR, Atspi.Role.MENU, Atspi.Role.MENU_ITEM,
              Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM}


def plain(label):
    return label.replace("_", "").replace("…", "").replace("...", "").strip().lower()


def find_bar(node, depth=0):
    if node is None or depth > 6:
        return None
    try:
        if node.get_role() == Atspi.Role.MENU_BAR:
            return node
        for i in range(node.get_child_count()):
            found = find_bar(node.get_child_at_index(i), depth + 1)
            if found:
                return found
    except Exception:  # noqa: BLE001 - a node that went away is skipped
        pass
    return None


def child_named(node, label):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None and child.get_role() in MENU_ROLES and plain(child.get_name() or "") == plain(label):
            return child
    return None


def locate(labels):
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        bar = find_bar(desktop.get_child_at_index(a))
        if bar is None:
            continue
        node = bar
        for label in labels:
            node = child_named(node, label) if node is not None else None
        # A program left running without a window (an earlier session's)
        # keeps its menu bar on the desktop, never shown: look on.
        if node is None or not node.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        box = node.get_extents(Atspi.CoordType.SCREEN)
        if box.width > 0 and box.height > 0:
            return box.x + box.width // 2, box.y + box.height // 2
    return None


deadline = time.time() + 60
while True:
    point = locate(sys.argv[1:])
    if point:
        print(*point)
        break
    if time.time() > deadline:
        sys.exit(f"no shown menu item {sys.argv[1:]}")
    time.sleep(0.1)
