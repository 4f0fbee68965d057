"""A click puts the caret on the clicked character in blocks whose editor
lays the text out differently from the rendered block: at the end of a code
line, inside a word of a callout, and inside a word on the last rendered
line of a paragraph wrapped by hand in its source. One key is typed right
after each click, with the machine kept busy by CPU-bound processes; each
click is made once with no block open and once with another block's editor
open. After each, the saved file equals the original plus exactly that key
at the clicked place, byte for byte."""
import os
import subprocess
import sys

from desktop import bring_forward, click_at, page_offset
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

CODE = "```js\nconst alpha = 1;\nconst beta = 2;\nconst gamma = 3;\n```"
CALLOUT = "> [!NOTE]\n> The callout holds a few words\n> and then some more words."
WRAPPED = ("A paragraph wrapped\nby hand in its source,\nwith short lines that\nthe page puts together\n"
           "into longer ones again,\nso that its rendered lines\nend elsewhere than\nthe source lines do,\n"
           "right down to its\nfinal closing words.")
TEXT = f"# Clicks\n\nOpening paragraph.\n\n{CODE}\n\n{CALLOUT}\n\n{WRAPPED}\n\nClosing paragraph.\n"

# Per round: (what, text identifying the rendered block, rendered text the
# click follows, pixels right of its last character, source text the key goes after)
ROUNDS = [
    [
        ("the end of a code line", "const beta", "const beta = 2;", 12, "const beta = 2;"),
        ("a word in a callout", "The callout", "some mo", -1, "some mo"),
        ("a word on the last rendered line of a paragraph wrapped by hand", "A paragraph", "final clo", -1, "final clo"),
    ],
    [
        ("the end of another code line", "const beta", "const alpha = 1;", 12, "const alpha = 1;"),
        ("another word in a callout", "The callout", "callout ho", -1, "callout ho"),
        ("another word on the last rendered line of a paragraph wrapped by hand", "A paragraph", "sing wo", -1,
         "sing wo"),
    ],
]

# The viewport point `dx` pixels right of the last character of `text` in the
# rendered block (not an open editor) that holds `block`.
POINT_AFTER = """
  const [block, text, dx] = arguments;
  const scope = [...document.querySelectorAll('.tq-canvas article > .tq-block:not(.tq-edit)')]
    .find((b) => b.textContent.includes(block));
  if (!scope) return null;
  scope.scrollIntoView({block: 'center'});
  let last = scope.textContent.lastIndexOf(text) + text.length - 1;
  if (last < text.length - 1) return null;
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (last >= n.textContent.length) { last -= n.textContent.length; continue; }
    const range = document.createRange();
    range.setStart(n, last);
    range.setEnd(n, last + 1);
    const r = range.getClientRects()[0];
    return [r.right + dx, r.top + r.height / 2];
  }
  return null;
"""

# The bottoms of the rendered lines of the paragraph that holds `block`.
LINE_BOTTOMS = """
  const [block] = arguments;
  const p = [...document.querySelectorAll('.tq-canvas article > .tq-block:not(.tq-edit) p')]
    .find((b) => b.textContent.includes(block));
  const range = document.createRange();
  range.selectNodeContents(p);
  return [...new Set([...range.getClientRects()].map((r) => Math.round(r.bottom)))].sort((a, b) => a - b);
"""

path = os.path.join(home, "clicks.md")
with open(path, "wb") as f:
    f.write(TEXT.encode())
expected = TEXT

d = Driver(binary, args=[path], env=env)
busy = []
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=120,
             what="the document")
    win = wait_for(lambda: visible_windows("^clicks[.]md$"), timeout=30, what="the window")[0]
    d.close_other_windows()
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    dx, dy = page_offset(d, win, env)
    busy = [subprocess.Popen([sys.executable, "-c", "while 1: pass"]) for _ in range(4)]

    def editing():
        return d.script("return !!document.querySelector('.tq-canvas .tq-edit')")

    failures = []
    step_no = 0
    for open_other, cases in zip((False, True), ROUNDS):
        for what, block, text, right, source_before in cases:
            step_no += 1
            key = str(step_no)
            if open_other:
                # Another block's editor is open when the click comes.
                other = d.script(POINT_AFTER, "Opening", "Opening", -1)
                click_at(env, win, dx + other[0], dy + other[1])
                wait_for(editing, timeout=30, what="the other block's editor")
            point = wait_for(lambda: d.script(POINT_AFTER, block, text, right), timeout=30, what=f"the text {text!r}")
            if block == "A paragraph":
                bottoms = d.script(LINE_BOTTOMS, block)
                check(1 < len(bottoms) < WRAPPED.count("\n") + 1 and bottoms[-2] < point[1] < bottoms[-1],
                      f"the click is on the last of fewer rendered lines than source lines ({bottoms}, {point})")
            click_at(env, win, dx + point[0], dy + point[1])
            xdotool(env, "type", key)
            at = expected.index(source_before) + len(source_before)
            expected = expected[:at] + key + expected[at:]
            step = what + (" with another block open" if open_other else "")
            xdotool(env, "key", "ctrl+s")
            try:
                wait_for(lambda: open(path, "rb").read() == expected.encode(), timeout=30, what=f"the saved file ({step})")
            except AssertionError:
                got = open(path, "rb").read()
                print(f"{step}: saved {got!r}\nexpected {expected.encode()!r}")
                failures.append(step)
                # Go on from what was saved, so the later steps still tell.
                expected = got.decode()
            wait_for(lambda: not editing(), timeout=30, what=f"the editor to close after saving ({step})")
    check(not failures, f"each key landed at the point clicked; not in: {failures}")
    print("ok")
finally:
    for p in busy:
        p.kill()
    for p in busy:
        p.wait()
    d.close()
