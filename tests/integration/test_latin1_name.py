"""A file whose name is not valid UTF-8 (a Latin-1 "é", byte 0xE9) opens
from the command line, shows its name with the unknown byte replaced, and
saves back to the very same bytes; no other file appears."""
import os
import subprocess
import sys
import time

from harness import check, focus_and_click_middle, private_env, stop, visible_windows, wait_for, xdotool

binary = sys.argv[1]
home, env = private_env()
folder = os.fsencode(home)
path = os.path.join(folder, b"caf\xe9.md")
with open(path, "wb") as f:
    f.write(b"# Latin\n\nOld text.\n")

app = subprocess.Popen([os.fsencode(binary), path], env=env)
try:
    # The title is the name with U+FFFD where the byte stood (the mark that
    # carries the byte draws as nothing).
    win = wait_for(lambda: visible_windows("^caf.*[.]md$"), timeout=90, what="the window showing caf\ufffd.md")[0]
    title = subprocess.run(["xdotool", "getwindowname", win], capture_output=True, text=True, env=env).stdout.strip()
    check(title.startswith("caf\ufffd") and title.endswith(".md"), f"the name shows with the byte replaced: {title!r}")
    check("Something went wrong" not in title, "the file opened")

    focus_and_click_middle(env, "^caf.*[.]md$", "the window")
    xdotool(env, "type", "New line.")
    xdotool(env, "key", "Escape")
    time.sleep(0.5)
    xdotool(env, "key", "ctrl+s")
    wait_for(lambda: open(path, "rb").read() == b"# Latin\n\nOld text.\n\nNew line.\n", timeout=30,
             what="the edit saved to the same bytes")
    left = sorted(n for n in os.listdir(folder) if n.endswith(b".md"))
    check(left == [b"caf\xe9.md"], f"no other file was written: {left}")
    print("ok")
finally:
    stop(app)
