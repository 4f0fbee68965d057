"""The insert menu and the menu bar in the real program under Xvfb: a word
typed right after "/" at xdotool's own speed (the menu opening and taking
the focus meanwhile) goes into the line after the slash and closes the menu,
and the menu bar names this desktop's things. The saved file is compared
byte for byte."""
import os
import re
import subprocess
import sys
import time

from harness import check, geometry, private_env, visible_windows, wait_for

binary = sys.argv[1]
home, env = private_env()
path = os.path.join(home, "intro.md")
with open(path, "w") as f:
    f.write("Intro\n")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def gdbus(*args):
    return subprocess.run(["gdbus", "call", "--session", "--dest", "io.tolvane.Tolvane", *args],
                          env=env, capture_output=True, text=True, timeout=20)


def menu(action):
    r = gdbus("--object-path", "/io/tolvane/Tolvane", "--method", "org.gtk.Actions.Activate", "cmd-" + action, "[]", "{}")
    check(r.returncode == 0, f"menu action {action} failed: {r.stderr}")


def menu_labels():
    r = gdbus("--object-path", "/io/tolvane/Tolvane/menus/menubar", "--method", "org.gtk.Menus.Start",
              "[" + ",".join(str(i) for i in range(64)) + "]")
    return re.findall(r"'label': <'([^']*)'>", r.stdout)


app = subprocess.Popen([binary, path], env=env)
try:
    win = wait_for(lambda: visible_windows("^intro[.]md$"), timeout=90, what="the window to show intro.md")[0]
    xdotool("windowraise", win)
    xdotool("windowfocus", "--sync", win)
    time.sleep(1.5)

    # The menu bar: the file manager's words, and none of the Mac's own items.
    labels = menu_labels()
    check("Show in Files" in labels, f"Show in Files in the menu bar: {labels[:40]}")
    for foreign in ("Reveal in Finder", "Hide Others", "Bring All to Front"):
        check(foreign not in labels, f"{foreign} is not in the menu bar")

    # A click below the text opens an empty paragraph; "/" opens the menu and
    # the word typed at once after it goes in after the slash.
    w, h = geometry(win)
    xdotool("mousemove", "--window", win, str(w // 2), str(h * 3 // 4))
    xdotool("click", "1")
    time.sleep(1.0)
    xdotool("type", "/see")
    time.sleep(0.5)
    xdotool("type", " below")
    time.sleep(0.5)
    xdotool("key", "Escape")
    time.sleep(0.8)
    menu("save")
    want = "Intro\n\n/see below\n"
    try:
        wait_for(lambda: open(path, newline="").read() == want, timeout=20, what="the typed words, saved")
    except AssertionError:
        print("saved file:\n" + repr(open(path, newline="").read()))
        raise
finally:
    app.terminate()
    try:
        app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        app.kill()
