"""Writing in place in the real program under Xvfb: a paragraph typed into
the prose editor, formatted by the Format and Paragraph menu items (their own
application actions, as a click on an item does) and by Ctrl+1 pressed in
the page, then saved and compared byte for byte."""
import os
import subprocess
import sys
import time

import harness
from harness import private_env, wait_for

binary = sys.argv[1]
home, env = private_env()
path = os.path.join(home, "f.md")
with open(path, "w") as f:
    f.write("Intro.\n")

EXPECTED = "Intro.\n\n## **word** *more*\n"


app = subprocess.Popen([binary, path], env=env)
try:
    # Mid-window lies below the one paragraph: a click there opens an empty one.
    harness.focus_and_click_middle(env, "^f[.]md$", "the window to show f.md")
    harness.xdotool(env, "type", "--delay", "60", "word")
    harness.xdotool(env, "key", "shift+Home")
    harness.menu_action(env, "bold")
    harness.xdotool(env, "key", "End")
    harness.xdotool(env, "type", "--delay", "60", " more")
    harness.xdotool(env, "key", "ctrl+shift+Left")
    harness.menu_action(env, "italic")
    harness.xdotool(env, "key", "ctrl+1")
    time.sleep(0.3)
    harness.menu_action(env, "heading-2")
    harness.xdotool(env, "key", "Escape")
    time.sleep(0.8)
    harness.menu_action(env, "save")
    try:
        wait_for(lambda: open(path).read() == EXPECTED, timeout=20, what="the saved paragraph")
    except AssertionError:
        print("saved file:\n" + open(path).read())
        raise
finally:
    harness.stop(app)
