"""A long document in the real program under Xvfb: only the blocks near the
view are on the page; a block far down, scrolled to, opens, takes typing and
is saved byte for byte; undo, find and select all reach the whole document."""
import os
import subprocess
import sys
import time

from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "long.md")
parts = []
for i in range(3000):
    parts.append([f"## Section {i}", f"Paragraph {i} with **bold** and a marker word.", f"- item {i}\n- item b {i}",
                  "| a | b |\n| --- | --- |\n| %d | x |" % i, f"> Quote {i}."][i % 5])
text = "\n\n".join(parts) + "\n"
with open(doc, "w") as f:
    f.write(text)
target = text.split("\n").index("Paragraph 2501 with **bold** and a marker word.")


def keys(win, *names):
    xdotool(env, "windowfocus", "--sync", win)
    for name in names:
        xdotool(env, "key", "--window", win, name)


BLOCK_TEXT = "return document.querySelector(arguments[0]).textContent"


d = Driver(binary, args=[doc], env=env)
try:
    # The automation session has a window of its own; the file opens in another.
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=90, what="the document")
    wait_for(lambda: d.script("return !document.querySelector('.tq-canvas [data-pending], .tq-canvas article[aria-busy]')"),
             timeout=120, what="the document rendered")
    drawn = d.script("return document.querySelectorAll('.tq-canvas article .tq-block').length")
    check(0 < drawn < 600, f"only the blocks near the view are on the page ({drawn} of 3000)")

    # Scrolled down to it, as the reader would, the far block is drawn.
    for _ in range(200):
        if d.script("return !!document.querySelector(arguments[0])", f'.tq-canvas .tq-block[data-line="{target}"]'):
            break
        d.script("document.querySelector('.tq-canvas').scrollBy(0, 2000)")
        time.sleep(0.1)
    block = d.cmd("POST", "/element", {"using": "css selector", "value": f'.tq-canvas .tq-block[data-line="{target}"]'})
    d.script("arguments[0].scrollIntoView({block: 'center'})", block)
    # The blocks drawn around it as it comes into view move it until they are laid out.
    where = "const r = arguments[0].getBoundingClientRect(); return [r.top, r.height]"
    seen = []

    def still():
        seen.append(d.script(where, block))
        return len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]

    wait_for(still, timeout=20, what="the block to stay where it is")
    d.cmd("POST", f"/element/{list(block.values())[0]}/click", {})
    wait_for(lambda: d.script("return document.querySelector('.tq-canvas .tq-edit')?.dataset.line"), timeout=20, what="the editor")
    check(d.script("return document.querySelector('.tq-canvas .tq-edit').dataset.line") == str(target), "the clicked block is open")
    win = visible_windows("long[.]md")[0]
    keys(win, "End")
    xdotool(env, "type", "--window", win, "--delay", "40", " Added")
    keys(win, "Escape")
    wait_for(lambda: not d.script("return !!document.querySelector('.tq-canvas .tq-edit')"), timeout=20, what="the editor closed")
    shown = d.script(BLOCK_TEXT, f'.tq-canvas .tq-block[data-line="{target}"]')
    check("marker word. Added" in shown, f"the typed text shows: {shown!r}")

    keys(win, "ctrl+s")
    lines = text.split("\n")
    lines[target] += " Added"
    wait_for(lambda: open(doc).read() == "\n".join(lines), timeout=20, what="the saved file to hold the edit alone")

    keys(win, "ctrl+z")
    selector = f'.tq-canvas .tq-block[data-line="{target}"]'
    wait_for(lambda: "Added" not in d.script(BLOCK_TEXT, selector), timeout=20, what="undo to take the edit back")

    keys(win, "ctrl+f")
    wait_for(lambda: d.script("return document.activeElement?.getAttribute('aria-label') === 'Find in document'"),
             timeout=20, what="the find field to take the keys")
    xdotool(env, "type", "--window", win, "--delay", "40", "marker")
    wait_for(lambda: d.script("return document.querySelector('.tq-find-count')?.textContent") == "1 of 600",
             timeout=60, what="find to count the marker in every paragraph")
    keys(win, "Escape")
    wait_for(lambda: d.script("return !document.querySelector('.tq-find')"), timeout=20, what="find to close")

    # Select all takes the whole document, far blocks included, as copying would.
    d.script("document.activeElement?.blur(); document.querySelector('.tq-canvas').scrollTo(0, 0)")
    keys(win, "ctrl+a")
    wait_for(lambda: "Quote 2999." in d.script("return document.getSelection().toString()"), timeout=60,
             what="the selection to reach the last block")
    check("Section 0" in d.script("return document.getSelection().toString()"), "the selection starts at the top")
    print("ok")
finally:
    d.close()
