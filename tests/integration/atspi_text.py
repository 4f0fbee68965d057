"""Prints the names and texts of the program's accessible objects, as a
screen reader would read them (one a line), for a test to search."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def texts(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        name = node.get_name()
        if name:
            yield name
        text = node.get_text_iface() if hasattr(node, "get_text_iface") else None
        if text is not None:
            content = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
            if content and content.strip():
                yield content
        for i in range(min(node.get_child_count(), 200)):
            yield from texts(node.get_child_at_index(i), depth + 1)
    except GLib.Error:
        return


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None:
        continue
    for line in texts(app):
        print(" ".join(line.split()))
sys.stdout.flush()
