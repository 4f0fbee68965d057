"""A small window that hands out one file by drag and drop, as a file
manager does: press on it, move onto another window and release."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, Gtk  # noqa: E402

uri = Gio.File.new_for_path(sys.argv[1]).get_uri()
window = Gtk.Window(title="drag-source")
button = Gtk.Button(label="file")
window.add(button)
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_add_uri_targets()
button.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris([uri]))
window.set_default_size(160, 100)
window.move(0, 0)
window.show_all()
print("ready", flush=True)
Gtk.main()
