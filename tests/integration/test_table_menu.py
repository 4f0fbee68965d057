"""The menu bar's table items reach the open table grid in the real program
under Xvfb: a table opened from the keyboard, items activated through the
application's own menu actions (the actions the menu items are bound to,
reached over the session bus), text typed with xdotool at its own speed right
after each item, and the saved file compared byte for byte. Keys typed right
after an item land in the cell it made, however soon they come."""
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
    "|       | 9    |     |\n"
    "|       | 8    |     |\n"
    "|       | 7    | X   |\n"
)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def menu(action, settle=0.6):
    menu_action(env, action, settle)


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
    xdotool("type", "Zed")
    # Each digit typed the moment the item's action has been taken.
    for digit in "987":
        menu("table-row-below", settle=0)
        xdotool("type", digit)
    menu("table-column-after", settle=0)
    xdotool("type", "X")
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
