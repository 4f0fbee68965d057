"""Copies of the real program read back from the X clipboard with xclip:
the menu's Copy as Markdown (Ctrl+Shift+C) puts the exact source there,
front matter included."""
import os
import subprocess
import sys

from harness import check, clipboard, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
SOURCE = "---\ntitle: Clip\n---\n\n# Clip\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n"
doc = os.path.join(home, "clip.md")
with open(doc, "w") as f:
    f.write(SOURCE)


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas h1')"), timeout=90, what="the document")
    win = wait_for(lambda: visible_windows("^clip[.]md$"), what="its window")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env, capture_output=True)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keys")
    subprocess.run(["xdotool", "key", "ctrl+shift+c"], env=env, capture_output=True)
    wait_for(lambda: "Copied as Markdown" in d.script(
        "return Array.from(document.querySelectorAll('.tq-toast')).map(t => t.textContent).join('|')"),
        what="the copy's toast")
    check("text/plain" in clipboard(env, "TARGETS"), f"flavours: {clipboard(env, 'TARGETS')}")
    check(clipboard(env) == SOURCE, f"copied text: {clipboard(env)!r}")
    print("clipboard: ok")
finally:
    d.close()
