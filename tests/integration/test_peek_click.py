"""A plain click with the real pointer on a web link in a document opens the
link preview panel beside it, as a person would see it. The machine has no
network, so the page's own view there shows the load error; nothing is handed
to the system's browser and the block does not open for editing."""
import os
import sys

from desktop import bring_forward, click_element
from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
# The system's opener would be asked for a page handed out of the program:
# a stand-in records any such call.
opened = os.path.join(home, "opened.txt")
bin_dir = os.path.join(home, "bin")
os.makedirs(bin_dir, exist_ok=True)
for name in ("xdg-open", "gio"):
    with open(os.path.join(bin_dir, name), "w") as f:
        f.write(f'#!/bin/sh\necho "$@" >> "{opened}"\n')
    os.chmod(os.path.join(bin_dir, name), 0o755)
env["PATH"] = bin_dir + ":" + env.get("PATH", "")

doc = os.path.join(home, "sources.md")
with open(doc, "w") as f:
    f.write("# Sources\n\nSee [the example page](https://example.com/) for more.\n\nA closing paragraph.\n")

d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas a')"), timeout=120,
             what="the document")
    win = wait_for(lambda: visible_windows("^sources[.]md$"), timeout=30, what="its window")[0]
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    click_element(d, env, win, ".tq-canvas a", where="middle")
    panel = wait_for(lambda: d.script("return document.querySelector('.tq-peek')?.innerText || null"), timeout=30,
                     what="the preview panel after a click on the link")
    check("example.com" in panel, f"the panel does not name the page: {panel!r}")
    # The desktop shows the page in its own view laid over the panel's
    # placeholder; with no network that view shows the load error.
    size = ("const r = document.querySelector('.tq-peek .tq-peek-native')?.getBoundingClientRect();"
            "return r && r.width > 100 && r.height > 100 ? [r.width, r.height] : null")
    wait_for(lambda: d.script(size), timeout=30, what="the panel's place for the page")
    check(not d.script("return !!document.querySelector('.tq-canvas .tq-edit')"), "the click opened the block for editing")
    check(not os.path.exists(opened), f"the link was handed to the system: {open(opened).read() if os.path.exists(opened) else ''}")
    print("peek click: ok")
finally:
    d.close()
