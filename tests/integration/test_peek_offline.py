"""The link preview in the real program when the page cannot be fetched (the
machine has no network): after a click on a web link, the preview's own view
says that the page could not be read, read back through the accessibility
tree as a screen reader reads it, instead of the web view's error page."""
import os
import subprocess
import sys

from desktop import bring_forward, click_element
from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
# As on a desktop: the accessibility bridge stays on.
env.pop("GTK_A11Y", None)
env.pop("NO_AT_BRIDGE", None)
doc = os.path.join(home, "sources.md")
with open(doc, "w") as f:
    f.write("# Sources\n\nSee [the example page](https://example.com/) for more.\n")
# The system's Python holds the GObject bindings (python3-gi).
system_python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
reader = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_text.py")


def spoken():
    r = subprocess.run([system_python, reader], env=env, capture_output=True, text=True, timeout=60)
    return r.stdout


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas a')"), timeout=120,
             what="the document")
    win = wait_for(lambda: visible_windows("^sources[.]md$"), timeout=30, what="its window")[0]
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    click_element(d, env, win, ".tq-canvas a", where="middle")
    wait_for(lambda: d.script("return document.querySelector('.tq-peek')?.innerText || null"), timeout=30,
             what="the preview panel after a click on the link")
    try:
        wait_for(lambda: "This page could not be read." in spoken(), timeout=60, what="the preview to say the page could not be read")
    except AssertionError:
        print("read from the screen:\n" + spoken())
        raise
    print("peek offline: ok")
finally:
    d.close()
