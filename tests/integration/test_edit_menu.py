"""The Edit menu in the real program, chosen with the real pointer: two
documents share a window as tabs, the second shown; a click on its tab puts
the keyboard focus on the tab bar, away from either page. Edit > Select All
and then Edit > Copy act on the shown tab's page: the clipboard, read back
with xclip, holds its words and none of the hidden tab's."""
import os
import subprocess
import sys
import time

from desktop import bring_forward
from harness import check, clipboard, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
env.pop("GTK_A11Y", None)
env.pop("NO_AT_BRIDGE", None)
first = os.path.join(home, "first.md")
second = os.path.join(home, "second.md")
with open(first, "w") as f:
    f.write("# Hidden tab\n\nWords of the hidden document.\n")
with open(second, "w") as f:
    f.write("# Shown tab\n\nWords of the shown document.\n")
system_python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
finder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_find.py")

CALL = """
const done = arguments[arguments.length - 1];
window.__tolvaneHost.invoke(arguments[0], arguments[1]).then(v => done({ok: true, value: v}), e => done({ok: false, error: String(e)}));
"""


def place(role, name):
    out = subprocess.run([system_python, finder, role, name], env=env, capture_output=True, text=True, timeout=60).stdout.split()
    return tuple(map(int, out)) if len(out) == 4 and int(out[2]) > 0 else None


def click(role, name):
    x, y, w, h = wait_for(lambda: place(role, name), timeout=30, what=f"the {role} {name!r} on screen")
    xdotool(env, "mousemove", str(x + w // 2), str(y + h // 2))
    xdotool(env, "click", "1")


def choose(item):
    click("menu", "Edit")
    click("menu item", item)
    wait_for(lambda: not place("menu item", item), timeout=10, what=f"the Edit menu to close after {item}")


d = Driver(binary, args=[first], env=env)
try:
    wait_for(lambda: d.show_window_where("return document.querySelector('.tq-canvas h1')?.textContent === 'Hidden tab'"),
             timeout=90, what="the first document")
    win = wait_for(lambda: visible_windows("^first[.]md$"), timeout=30, what="its window")[0]
    r = d.script_async(CALL, "open_tab", {"path": second, "fresh": False})
    check(r["ok"], f"open_tab: {r}")
    wait_for(lambda: visible_windows("^second[.]md$") == [win], timeout=60, what="the second document shown as a tab")
    bring_forward(env, win)
    time.sleep(1.0)
    click("page tab", "second.md")
    time.sleep(0.5)
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input="before", text=True, env=env, timeout=10)
    choose("Select All")
    choose("Copy")
    try:
        wait_for(lambda: "Words of the shown document." in clipboard(env), timeout=20, what="the shown tab's words on the clipboard")
    except AssertionError:
        print("clipboard:", repr(clipboard(env)))
        raise
    check("hidden" not in clipboard(env), f"the hidden tab's words were copied: {clipboard(env)!r}")
    print("edit menu: ok")
finally:
    d.close()
