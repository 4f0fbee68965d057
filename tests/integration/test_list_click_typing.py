"""Typing right after a click into the middle of a list item's text, with
the machine kept busy by CPU-bound processes: the keys land at the point
clicked, not at the list's start. Each click goes to another item and word,
with no block open and with another block's editor open; after each the
saved file equals the original plus exactly the typed text, byte for byte,
CRLF endings included."""
import os
import subprocess
import sys

from desktop import bring_forward, click_at, page_offset
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet", "kilo", "lima"]
ITEMS = [f"item {i} {WORDS[i]} {WORDS[(i + 1) % 12]}x{i} {WORDS[(i + 2) % 12]}y{i} end" for i in range(10)]
TEXT = ("# Lists\r\n\r\nOpening paragraph.\r\n\r\n" + "".join(f"- {t}\r\n" for t in ITEMS[:5]) + "\r\nBetween.\r\n\r\n"
        + "".join(f"{i + 1}. {t}\r\n" for i, t in enumerate(ITEMS[5:])) + "\r\nClosing paragraph.\r\n")

# The viewport point just right of a word's last letter in the rendered
# list (not in an open editor): a click there puts the caret after the word.
AFTER_WORD = """
  const [word] = arguments;
  const scope = [...document.querySelectorAll('.tq-canvas article > .tq-block:not(.tq-edit)')]
    .find((b) => b.textContent.includes(word));
  if (!scope) return null;
  scope.scrollIntoView({block: 'center'});
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const at = n.textContent.indexOf(word);
    if (at < 0) continue;
    const range = document.createRange();
    range.setStart(n, at + word.length - 1);
    range.setEnd(n, at + word.length);
    const r = range.getClientRects()[0];
    return [r.right - 1, r.top + r.height / 2];
  }
  return null;
"""

path = os.path.join(home, "lists.md")
with open(path, "wb") as f:
    f.write(TEXT.encode())
expected = TEXT

d = Driver(binary, args=[path], env=env)
busy = []
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=120,
             what="the document")
    win = wait_for(lambda: visible_windows("^lists[.]md$"), timeout=30, what="the window")[0]
    d.close_other_windows()
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    dx, dy = page_offset(d, win, env)
    busy = [subprocess.Popen([sys.executable, "-c", "while 1: pass"]) for _ in range(4)]

    def editing():
        return d.script("return !!document.querySelector('.tq-canvas .tq-edit')")

    def save_and_compare(step):
        xdotool(env, "key", "Escape")
        wait_for(lambda: not editing(), timeout=30, what=f"the editor to close ({step})")
        xdotool(env, "key", "ctrl+s")
        try:
            wait_for(lambda: open(path, "rb").read() == expected.encode(), timeout=30, what=f"the saved file ({step})")
        except AssertionError:
            got = open(path, "rb").read()
            print(f"{step}: saved {got!r}\nexpected {expected.encode()!r}")
            raise

    failures = []
    for i, text in enumerate(ITEMS):
        word = text.split()[3]  # "<word>x<i>": unique in the file
        typed = f" T{i}"
        point = wait_for(lambda: d.script(AFTER_WORD, word), timeout=30, what=f"the word {word!r}")
        open_other = i % 2 == 1
        if open_other:
            # Another block's editor is open when the click comes.
            other = d.script(AFTER_WORD, "Opening" if i < 5 else "Closing")
            click_at(env, win, dx + other[0], dy + other[1])
            wait_for(editing, timeout=30, what="the other block's editor")
            point = wait_for(lambda: d.script(AFTER_WORD, word), timeout=30, what=f"the word {word!r}")
        click_at(env, win, dx + point[0], dy + point[1])
        xdotool(env, "type", typed)
        expected = expected.replace(word, word + typed, 1)
        step = f"typing after a click after {word!r}" + (" with another block open" if open_other else "")
        try:
            save_and_compare(step)
        except AssertionError:
            failures.append(step)
            # Go on from what was saved, so the later steps still tell.
            expected = open(path, "rb").read().decode()
    check(not failures, f"the typing landed at the point clicked in every step; not in: {failures}")
    print("ok")
finally:
    for p in busy:
        p.kill()
    for p in busy:
        p.wait()
    d.close()
