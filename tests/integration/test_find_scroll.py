"""Find in the real program under Xvfb takes the reader to each match: on a
long document, a word that stands only near the end, typed into find at
xdotool's default speed, comes into view; so does the next one after Enter,
and each after the previous and next buttons, parts of the page not drawn
yet included. The marks on the page are those of the query as typed."""
import os
import sys

from desktop import bring_forward, click_at, page_offset
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "sections.md")
FAR = {240: 1, 265: 2, 290: 3}
parts = []
for i in range(300):
    parts.append(f"## Section {i}")
    parts.append(f"Paragraph {i} says little of note, then a little more, and ends here.")
    if i in FAR:
        parts.append(f"Only here the zephyr number {FAR[i]} blows.")
with open(doc, "w") as f:
    f.write("\n\n".join(parts) + "\n")

# The box of the n-th match on the page and the view's top and bottom, or None while it is not drawn.
MATCH_BOX = """
  const marker = arguments[0];
  const view = document.querySelector('.tq-canvas').getBoundingClientRect();
  const page = document.querySelector('.tq-canvas article');
  const walker = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const at = n.data.indexOf(marker);
    if (at < 0) continue;
    const r = document.createRange();
    r.setStart(n, at);
    r.setEnd(n, at + marker.length);
    const b = r.getBoundingClientRect();
    return [b.top, b.bottom, b.height, view.top, view.bottom];
  }
  return null;
"""
COUNT = "return document.querySelector('.tq-find-count')?.textContent"
# What the page marks: every match and the current one (none where the page has no highlight registry).
MARKS = """
  const reg = window.CSS && CSS.highlights;
  if (!reg) return null;
  const text = (name) => [...(reg.get(name) || [])].map((r) => r.toString());
  return [text('tq-find'), text('tq-find-current')];
"""


def in_view(n):
    box = d.script(MATCH_BOX, f"zephyr number {n}")
    return box is not None and box[2] > 0 and box[0] >= box[3] and box[1] <= box[4]


def shows(n, what):
    wait_for(lambda: d.script(COUNT) == f"{n} of 3", timeout=30, what=f"the count {n} of 3 {what}")
    wait_for(lambda: in_view(n), timeout=20, what=f"match {n} inside the view {what}")
    marks = d.script(MARKS)
    if marks is not None:
        wait_for(lambda: d.script(MARKS)[1] == ["zephyr"], timeout=10, what=f"match {n} marked as the current one")
        check(all(m.lower() == "zephyr" for m in d.script(MARKS)[0]), f"only the query's matches are marked {what}")


def press_button(label):
    """A real pointer click on a button of the find bar (without scrolling anything)."""
    box = d.script("""
      const r = document.querySelector(`.tq-find button[aria-label="${arguments[0]}"]`).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    """, label)
    dx, dy = page_offset(d, win, env)
    click_at(env, win, dx + box[0], dy + box[1])


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=90, what="the document")
    wait_for(lambda: d.script("return !document.querySelector('.tq-canvas [data-pending], .tq-canvas article[aria-busy]')"),
             timeout=120, what="the document rendered")
    win = wait_for(lambda: visible_windows("sections[.]md"), timeout=30, what="the window")[0]
    check(not in_view(1), "the far match starts out of view")

    bring_forward(env, win)
    xdotool(env, "key", "--window", win, "ctrl+f")
    wait_for(lambda: d.script("return document.activeElement?.getAttribute('aria-label') === 'Find in document'"),
             timeout=20, what="the find field to take the keys")
    xdotool(env, "type", "--window", win, "zephyr")
    shows(1, "after typing")

    xdotool(env, "key", "--window", win, "Return")
    shows(2, "after Enter")
    xdotool(env, "key", "--window", win, "shift+Return")
    shows(1, "after Shift+Enter")

    press_button("Next match")
    shows(2, "after the next button")
    press_button("Next match")
    shows(3, "after the next button again")
    press_button("Previous match")
    shows(2, "after the previous button")
    press_button("Previous match")
    shows(1, "after the previous button again")
    print("ok")
finally:
    d.close()
