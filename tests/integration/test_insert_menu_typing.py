"""The insert menu and the menu bar in the real program under Xvfb: a word
typed right after "/" at xdotool's own speed (the menu opening and taking
the focus meanwhile) goes into the line after the slash and closes the menu,
and the menu bar names this desktop's things. The saved file is compared
byte for byte."""
import os
import subprocess
import sys
import time

from harness import check, geometry, menu_action, menu_labels, private_env, visible_windows, wait_for, xdotool

binary = sys.argv[1]
home, env = private_env()
path = os.path.join(home, "intro.md")
with open(path, "w") as f:
    f.write("Intro\n")


app = subprocess.Popen([binary, path], env=env)
try:
    win = wait_for(lambda: visible_windows("^intro[.]md$"), timeout=90, what="the window to show intro.md")[0]
    xdotool(env, "windowraise", win)
    xdotool(env, "windowfocus", "--sync", win)
    time.sleep(1.5)

    # The menu bar: the file manager's words, and none of the Mac's own items.
    labels = menu_labels(env)
    check("Show in Files" in labels, f"Show in Files in the menu bar: {labels[:40]}")
    for foreign in ("Reveal in Finder", "Hide Others", "Bring All to Front"):
        check(foreign not in labels, f"{foreign} is not in the menu bar")

    # A click below the text opens an empty paragraph; "/" opens the menu and
    # the word typed at once after it goes in after the slash.
    w, h = geometry(win)
    xdotool(env, "mousemove", "--window", win, str(w // 2), str(h * 3 // 4))
    xdotool(env, "click", "1")
    time.sleep(1.0)
    xdotool(env, "type", "/see")
    time.sleep(0.5)
    xdotool(env, "type", " below")
    time.sleep(0.5)
    xdotool(env, "key", "Escape")
    time.sleep(0.8)
    menu_action(env, "save")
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
