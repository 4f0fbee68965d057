"""Editing keys and menu items in the real program under Xvfb: Ctrl+/ switches
to the source view and back (the web view would otherwise select all), typing
there reaches the document, Tab in a code block stays in the code, Open Recent
lists the files opened, and Ctrl+W closes the window. The saved file is
compared byte for byte."""
import os
import subprocess
import sys
import time

from harness import check, geometry, menu_labels, private_env, visible_windows, wait_for

binary = sys.argv[1]
home, env = private_env()
path = os.path.join(home, "keys.md")
other = os.path.join(home, "other.md")
with open(path, "w") as f:
    f.write("# Keys\n\nPara one.\n\n```js\nx\n```\n")
with open(other, "w") as f:
    f.write("# Other\n")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def gdbus(*args):
    return subprocess.run(["gdbus", "call", "--session", "--dest", "io.tolvane.Tolvane", *args],
                          env=env, capture_output=True, text=True, timeout=20)


def menu(action):
    r = gdbus("--object-path", "/io/tolvane/Tolvane", "--method", "org.gtk.Actions.Activate", "cmd-" + action, "[]", "{}")
    check(r.returncode == 0, f"menu action {action} failed: {r.stderr}")
    time.sleep(0.6)


app = subprocess.Popen([binary, other], env=env)
try:
    wait_for(lambda: visible_windows("^other[.]md$"), timeout=90, what="the window to show other.md")
    subprocess.Popen([binary, path], env=env)
    win = wait_for(lambda: visible_windows("^keys[.]md$"), timeout=60, what="the window to show keys.md")[0]
    xdotool("windowraise", win)
    xdotool("windowfocus", "--sync", win)
    time.sleep(1.5)

    # Source view: the caret starts at the top; Ctrl+/ back must not select all first.
    xdotool("key", "ctrl+slash")
    time.sleep(1.0)
    xdotool("type", "--delay", "60", "Z")
    time.sleep(0.3)
    xdotool("key", "ctrl+slash")
    time.sleep(1.0)
    xdotool("key", "ctrl+slash")
    time.sleep(1.0)
    xdotool("type", "--delay", "60", "Y")
    time.sleep(0.3)
    xdotool("key", "ctrl+slash")
    time.sleep(0.8)
    menu("save")
    try:
        wait_for(lambda: open(path).read() == "YZ# Keys\n\nPara one.\n\n```js\nx\n```\n", timeout=20,
                 what="the source view's typing, saved")
    except AssertionError:
        print("saved file:\n" + open(path).read())
        raise

    # Tab in a code block indents there; the key after it is not lost. A click
    # below the blocks opens an empty paragraph; ArrowUp leaves it into the code.
    w, h = geometry(win)
    xdotool("mousemove", "--window", win, str(w // 2), str(h * 3 // 4))
    xdotool("click", "1")
    time.sleep(0.8)
    xdotool("key", "Up")
    time.sleep(1.0)
    xdotool("key", "End")
    xdotool("key", "Return")
    xdotool("key", "Tab")
    xdotool("type", "--delay", "60", "y")
    time.sleep(0.3)
    xdotool("key", "Escape")
    time.sleep(0.8)
    menu("save")
    try:
        wait_for(lambda: open(path).read() == "YZ# Keys\n\nPara one.\n\n```js\nx\n  y\n```\n", timeout=20,
                 what="the indented line typed in the code block, saved")
    except AssertionError:
        print("saved file:\n" + open(path).read())
        raise

    # Open Recent lists both files opened in this run.
    wait_for(lambda: {"keys.md", "other.md"} <= set(menu_labels(env)), timeout=20, what="Open Recent to list the files")

    # Ctrl+W closes the window (nothing unsaved: no question).
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.3)
    xdotool("key", "ctrl+w")
    wait_for(lambda: not visible_windows("^keys[.]md$"), timeout=20, what="Ctrl+W to close the window")
    check(bool(visible_windows("^other[.]md$")), "the other window stays open")
finally:
    app.terminate()
    try:
        app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        app.kill()
