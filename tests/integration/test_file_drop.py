"""Files dragged from another program and dropped on a window with the real
pointer: one dropped on the library screen opens in that window (the page
may still be starting then: it gets the file once it listens); one dropped
on a window that shows a document opens in a window of its own."""
import os
import subprocess
import sys
import time

from harness import check, painted_colours, private_env, stop, visible_windows, wait_for, xdotool

binary = sys.argv[1]
home, env = private_env()
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "drag_source.py")


def fixture(name, text):
    path = os.path.join(home, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def start_drag(path):
    """A window at the top left that hands out `path`; the pointer presses
    on it and moves off it, so the drag is under way. Answers the source."""
    source = subprocess.Popen([SYSTEM_PYTHON, SOURCE, path], env=env, stdout=subprocess.PIPE, text=True)
    check(source.stdout.readline().startswith("ready"), "the drag source started")
    win = wait_for(lambda: visible_windows("^drag-source$"), timeout=20, what="the drag source")[0]
    xdotool(env, "mousemove", "--window", win, "60", "40")
    xdotool(env, "mousedown", "1")
    for step in range(1, 12):
        xdotool(env, "mousemove", "--window", win, str(60 + step * 40), str(40 + step * 40))
    return source


def drop_at(x, y):
    for dx in (0, 10, 0):
        xdotool(env, "mousemove", str(x + dx), str(y))
    xdotool(env, "mouseup", "1")


first = fixture("dropped.md", "# Dropped\n\nIt came while the page started.\n")
second = fixture("second.md", "# Second\n\nIt came on a document.\n")
program = None
sources = []
try:
    program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = wait_for(lambda: visible_windows("^Tolvane$"), timeout=120, what="the window")[0]
    wait_for(lambda: painted_colours(win) > 8, timeout=120, what="the library screen to show")
    sources.append(start_drag(first))
    drop_at(800, 600)
    wait_for(lambda: visible_windows("^dropped[.]md$"), timeout=60, what="the file dropped while the page started")
    stop(sources.pop())

    sources.append(start_drag(second))
    drop_at(800, 600)
    wait_for(lambda: visible_windows("^second[.]md$"), timeout=60, what="the file dropped on the document's window")
    check(visible_windows("^dropped[.]md$"), "the document's window still shows its own file")
    check(open(first).read() == "# Dropped\n\nIt came while the page started.\n", "the first file is unchanged")
    print("ok")
finally:
    for source in sources:
        stop(source)
    if program:
        stop(program)
