"""Typing into a block just opened after hidden marks (a list item's marker,
a task's box, a quote's "> ", a bold word's stars), on a desktop with the
accessibility bus running, an assistive client listening to events and the
machine kept busy: the page process goes on (the page keeps a mark set before
the first edit and the web process keeps its id), and after each edit and
save the file holds the typed text once, in the block clicked, every other
line and every CRLF ending as it was."""
import os
import subprocess
import sys

from desktop import bring_forward, click_end_of_text, program_processes, start_listener, stop_listener
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
# As on a desktop: the accessibility bridge stays on.
env.pop("GTK_A11Y", None)
env.pop("NO_AT_BRIDGE", None)

TEXT = ("# Lists\r\n\r\nAlpha paragraph.\r\n\r\n- solo item\r\n\r\nBetween.\r\n\r\n1. first num\r\n2. second num\r\n\r\n"
        "Again.\r\n\r\n- three a\r\n- three b\r\n\r\n> quoted line\r\n\r\n- [ ] task item\r\n\r\n"
        "Some **bold** words.\r\n\r\nOmega paragraph.\r\n")
# Each list is its own block; a click at a block's end lands in its last item.
ITEMS = ["solo item", "second num", "three b", "solo item", "second num", "three b", "task item", "quoted line",
         "words."]

BLOCK_BY_TEXT = """
  const [text] = arguments;
  const blocks = [...document.querySelectorAll('.tq-canvas article .tq-block:not(.tq-edit)')];
  const hit = blocks.find((b) => b.textContent.includes(text));
  document.querySelectorAll('[data-test-target]').forEach((b) => b.removeAttribute('data-test-target'));
  if (!hit) return null;
  hit.setAttribute('data-test-target', '1');
  return true;
"""

path = os.path.join(home, "lists.md")
with open(path, "wb") as f:
    f.write(TEXT.encode())

d = Driver(binary, args=[path], env=env)
listener = None
busy = []
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=120,
             what="the document")
    win = wait_for(lambda: visible_windows("^lists[.]md$"), timeout=30, what="the window")[0]
    d.close_other_windows()
    listener, _ = start_listener(env)
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    d.script("window.__pageMark = 'before the edits'")
    pages = {pid for pid, name in program_processes(binary, home).items() if name != "host"}
    busy = [subprocess.Popen([sys.executable, "-c", "while 1: pass"]) for _ in range(4)]

    def page_alive(step):
        mark = None
        try:
            mark = d.script("return window.__pageMark || null")
        except AssertionError as e:
            print(f"{step}: {e}")
        now = {pid for pid, name in program_processes(binary, home).items() if name != "host"}
        check(mark == "before the edits" and now == pages,
              f"the page process went on {step} (mark {mark!r}, web processes {sorted(pages)} then {sorted(now)})")

    for item in ITEMS:
        wait_for(lambda: d.script(BLOCK_BY_TEXT, item), timeout=30, what=f"the list holding {item!r}")
        before = open(path, "rb").read()
        # Typed at once, while the item's editor is opening.
        click_end_of_text(d, env, win, ".tq-canvas [data-test-target]")
        xdotool(env, "type", " One")
        shown = lambda: d.script("return document.querySelector('.tq-canvas .tq-edit')?.textContent || ''")
        try:
            wait_for(lambda: shown().count("One") > item.count("One"), timeout=30, what=f"the typing in {item!r}")
        finally:
            page_alive(f"after typing into {item!r}")
        xdotool(env, "key", "Escape")
        wait_for(lambda: not d.script("return !!document.querySelector('.tq-canvas .tq-edit')"), timeout=20,
                 what="the editor to close")
        xdotool(env, "key", "ctrl+s")
        wait_for(lambda: open(path, "rb").read() != before, timeout=30, what=f"the save after {item!r}")
        page_alive(f"after saving {item!r}")
        # The typing is in the file once, in the list clicked; every other
        # line and every line ending is as it was.
        after = open(path, "rb").read()
        check(after.count(b"One") == before.count(b"One") + 1 and after.count(b"\r\n") == before.count(b"\r\n")
              and b"\n" not in after.replace(b"\r\n", b""), f"one typing saved, CRLF kept: {after!r}")
        changed = [(a, b) for a, b in zip(before.split(b"\r\n"), after.split(b"\r\n")) if a != b]
        check(len(changed) == 1 and item.split()[0].encode() in changed[0][1],
              f"only a line of the block clicked changed: {changed!r}")
    print("ok")
finally:
    for p in busy:
        p.kill()
    for p in busy:
        p.wait()
    stop_listener(listener)
    d.close()
