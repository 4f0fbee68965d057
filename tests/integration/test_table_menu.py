"""The menu bar's table items reach the open table grid in the real program
under Xvfb: a table opened from the keyboard, items activated through the
application's own menu actions (the actions the menu items are bound to,
reached over the session bus), text typed with xdotool, and the saved file
compared byte for byte."""
import os
import subprocess
import sys
import time

from harness import geometry, menu_action, private_env, stop, visible_windows, wait_for

binary = sys.argv[1]
home, env = private_env()
path = os.path.join(home, "t.md")
with open(path, "w") as f:
    f.write("| Name | Qty |\n|---|---|\n| Apple | 3 |\n")

EXPECTED = (
    "| Name  | Qty  |     |\n"
    "| ----- | ---- | --- |\n"
    "| Apple | 3Zed |     |\n"
    "|       | 9    | X   |\n"
)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def menu(action):
    menu_action(env, action)


app = subprocess.Popen([binary, path], env=env)
try:
    win = wait_for(lambda: visible_windows("^t[.]md$"), timeout=90, what="the window to show t.md")[0]
    xdotool("windowraise", win)
    xdotool("windowfocus", "--sync", win)
    time.sleep(1.0)
    # A click below the table opens an empty paragraph; ArrowUp leaves it
    # upwards into the table, whose grid opens in its last cell.
    # Mid-window lies below the short table and above the start-up tip.
    w, h = geometry(win)
    xdotool("mousemove", "--window", win, str(w // 2), str(h // 2))
    xdotool("click", "1")
    time.sleep(0.8)
    xdotool("key", "Up")
    time.sleep(1.0)
    xdotool("type", "--delay", "60", "Zed")
    menu("table-row-below")
    xdotool("type", "--delay", "60", "9")
    menu("table-column-after")
    xdotool("type", "--delay", "60", "X")
    xdotool("key", "Escape")
    time.sleep(0.8)
    menu("save")
    try:
        wait_for(lambda: open(path).read() == EXPECTED, timeout=20, what="the saved table")
    except AssertionError:
        print("saved file:\n" + open(path).read())
        raise
finally:
    stop(app)
